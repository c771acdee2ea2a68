// The libx264 re-encoder on its own: what it gives decodes to the pictures' size (odd sizes
// rounded down), key frames come by time or by count and each one decodes with nothing
// before it, and a change of size starts afresh.
#include "engine/streams/h264encoder.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "engine/tests/ffmpegdecode.h"

namespace vdl::engine::streams {
namespace {

using namespace std::chrono_literals;

struct Packet {
    std::vector<std::uint8_t> bytes;
    bool key = false;
};

// A picture with a square that moves with n, so every frame differs from the one before.
QImage Picture(int width, int height, int n) {
    QImage img(width, height, QImage::Format_BGR888);
    img.fill(Qt::darkGreen);
    for (int y = 0; y < std::min(height, 16); ++y) {
        for (int x = 0; x < std::min(width, 16); ++x) {
            img.setPixel((x + 3 * n) % width, (y + 2 * n) % height, qRgb(250, 200, 10));
        }
    }
    return img;
}

using Decoded = testkit::DecodeCount;

// The packets from `from` on through FFmpeg's H.264 decoder, a fresh one that starts there.
Decoded Decode(const std::vector<Packet>& packets, std::size_t from = 0) {
    std::vector<std::span<const std::uint8_t>> bytes;
    for (std::size_t i = from; i < packets.size(); ++i) bytes.emplace_back(packets[i].bytes);
    return testkit::DecodePackets(AV_CODEC_ID_H264, bytes);
}

// The type of the first unit after the first start code, or -1.
int FirstUnitType(const std::vector<std::uint8_t>& b) {
    for (std::size_t i = 0; i + 3 < b.size(); ++i) {
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) return b[i + 3] & 0x1f;
    }
    return -1;
}

class H264EncoderTest : public ::testing::Test {
  protected:
    // Encodes count pictures of the given size taken step apart.
    bool EncodeRun(H264Encoder& encoder, int width, int height, int count,
                   std::chrono::milliseconds step) {
        bool all = true;
        for (int i = 0; i < count; ++i) {
            all = encoder.Encode(Picture(width, height, i), t0 + i * step,
                                 [this](std::span<const std::uint8_t> data, bool key) {
                                     packets.push_back({{data.begin(), data.end()}, key});
                                 }) &&
                  all;
        }
        return all;
    }
    std::vector<std::size_t> Keys() const {
        std::vector<std::size_t> keys;
        for (std::size_t i = 0; i < packets.size(); ++i) {
            if (packets[i].key) keys.push_back(i);
        }
        return keys;
    }

    H264Encoder::Clock::time_point t0 = H264Encoder::Clock::now();
    std::vector<Packet> packets;
};

TEST_F(H264EncoderTest, EveryPictureGivesOnePacketThatDecodesAtItsEvenSize) {
    struct Case {
        int width, height;
        int want_width, want_height;
    };
    const Case cases[] = {{320, 240, 320, 240}, {321, 241, 320, 240}, {64, 35, 64, 34}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        packets.clear();
        H264Encoder encoder;
        ASSERT_TRUE(EncodeRun(encoder, c.width, c.height, 12, 66ms)) << encoder.Error();
        // Nothing is held back: one packet per picture, as the pictures come.
        ASSERT_EQ(packets.size(), 12u);
        EXPECT_TRUE(packets.front().key);
        EXPECT_EQ(FirstUnitType(packets.front().bytes), 7) << "parameter sets first";
        const Decoded d = Decode(packets);
        EXPECT_EQ(d.refused, 0);
        EXPECT_EQ(d.frames, 12);
        EXPECT_EQ(d.width, c.want_width);
        EXPECT_EQ(d.height, c.want_height);
    }
}

TEST_F(H264EncoderTest, PicturesTooSmallAreRefused) {
    for (const QImage& img :
         {QImage(), QImage(1, 1, QImage::Format_BGR888), QImage(200, 1, QImage::Format_BGR888)}) {
        H264Encoder encoder;
        EXPECT_FALSE(encoder.Encode(
            img, t0, [this](std::span<const std::uint8_t>, bool) { packets.push_back({}); }));
        EXPECT_FALSE(encoder.Error().empty());
    }
    EXPECT_TRUE(packets.empty());
}

TEST_F(H264EncoderTest, KeyFramesComeByTimeOrByCountAndEachDecodesOnItsOwn) {
    struct Case {
        std::chrono::milliseconds interval;
        int cap;
        std::chrono::milliseconds step;
        std::vector<std::size_t> keys;
    };
    const Case cases[] = {
        {1000ms, 1000, 100ms, {0, 10, 20, 30}},  // by time: every tenth picture
        {10000ms, 8, 10ms, {0, 8, 16, 24, 32}},  // by count when time would wait too long
        {1000ms, 1000, 250ms, {0, 4, 8, 12, 16, 20, 24, 28, 32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval.count());
        packets.clear();
        H264EncoderSettings settings;
        settings.key_interval = c.interval;
        settings.max_key_distance = c.cap;
        H264Encoder encoder(settings);
        ASSERT_TRUE(EncodeRun(encoder, 160, 120, 35, c.step)) << encoder.Error();
        EXPECT_EQ(Keys(), c.keys);
        for (const std::size_t k : Keys()) {
            EXPECT_EQ(FirstUnitType(packets[k].bytes), 7) << k;
            const Decoded d = Decode(packets, k);
            EXPECT_EQ(d.refused, 0) << k;
            EXPECT_EQ(d.frames, static_cast<int>(packets.size() - k)) << k;
        }
    }
}

TEST_F(H264EncoderTest, ANewSizeStartsWithAKeyFrameOfThatSize) {
    H264Encoder encoder;
    ASSERT_TRUE(EncodeRun(encoder, 320, 240, 5, 66ms));
    const std::size_t first = packets.size();
    t0 += 5 * 66ms;
    ASSERT_TRUE(EncodeRun(encoder, 176, 144, 5, 66ms));
    ASSERT_EQ(packets.size(), 10u);
    EXPECT_TRUE(packets[first].key);
    EXPECT_EQ(FirstUnitType(packets[first].bytes), 7);
    const Decoded d = Decode(packets, first);
    EXPECT_EQ(d.refused, 0);
    EXPECT_EQ(d.frames, 5);
    EXPECT_EQ(d.width, 176);
    EXPECT_EQ(d.height, 144);
}

}  // namespace
}  // namespace vdl::engine::streams
