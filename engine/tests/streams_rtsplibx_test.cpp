// The re-encoding RTSP getter (type 27) against a real GStreamer RTSP server on 127.0.0.1:
// the packets it hands on are its own encoder's, not the camera's; through the acquisition
// thread, frames reach the host and the hour file decodes picture for picture at the
// camera's size; a camera whose pictures are too small to encode says so in the error log,
// once for its size; and a stop does not wait for a camera that never answers.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/streams/trtspgetterlibx.h"
#include "engine/tests/streamspeers.h"
#include "engine/tests/streamthreadkit.h"
#include "platform/jpeg.h"
#include "testing/fakeserver.h"

namespace vdl::engine::testkit {
namespace {

using namespace std::chrono_literals;

// The first unit's type after the first start code, or -1.
int FirstUnitType(const std::vector<std::uint8_t>& b) {
    for (std::size_t i = 0; i + 3 < b.size(); ++i) {
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) return b[i + 3] & 0x1f;
    }
    return -1;
}

class StreamsRtspLibxTest : public StreamThreadTest {
  protected:
    void SetUp() override {
        StreamThreadTest::SetUp();
        // Opening an RTSP session takes a while under the sanitizers.
        tstreamthread::WatchdogIntervalMs = 4000;
    }
};

TEST_F(StreamsRtspLibxTest, PacketsAreTheGettersOwnEncodingOfEveryFrame) {
    const int port = FreeLocalPort();
    auto server = StartRtspServer(port);
    ASSERT_NE(server, nullptr);
    // The server sends a key frame every 15 pictures; this encoder, every 4th.
    streams::H264EncoderSettings encoding;
    encoding.key_interval = std::chrono::hours(1);
    encoding.max_key_distance = 4;
    trtspgetterlibx getter("127.0.0.1:" + std::to_string(port), "test", "rtsp://", "", "", 7,
                           encoding);
    std::mutex mu;
    int frames = 0;
    QSize size;
    std::vector<std::vector<std::uint8_t>> packets;
    std::vector<bool> keys;
    getter.OnFrame = [&](int tag, const streams::DecodedFrame& frame) {
        EXPECT_EQ(tag, 7);
        std::lock_guard lock(mu);
        ++frames;
        size = frame.Size();
    };
    getter.OnPacket = [&](int tag, std::span<const std::uint8_t> data, bool key,
                          const streams::VideoStream& stream) {
        EXPECT_EQ(tag, 7);
        EXPECT_EQ(stream.codec, streams::VideoStream::Codec::kH264);
        EXPECT_EQ(stream.width, 320);
        std::lock_guard lock(mu);
        packets.emplace_back(data.begin(), data.end());
        keys.push_back(key);
    };
    getter.Start();
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::lock_guard lock(mu);
            return packets.size() >= 20;
        },
        60s));
    getter.Stop();
    EXPECT_EQ(getter.EncodeFailures(), 0u);
    ASSERT_EQ(static_cast<std::size_t>(frames), packets.size());
    EXPECT_EQ(size, QSize(320, 240));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i], i % 4 == 0) << i;
        if (keys[i]) {
            EXPECT_EQ(FirstUnitType(packets[i]), 7) << i;
        }
    }
}

TEST_F(StreamsRtspLibxTest, FramesReachTheHostAndTheRecordingDecodesAtTheCamerasSize) {
    const int port = FreeLocalPort();
    auto server = StartRtspServer(port);
    ASSERT_NE(server, nullptr);
    StartCamera([&](twebcamsettings& r) {
        r.SetConnectionType(27);
        r.SetAddress("127.0.0.1:" + std::to_string(port));
        r.SetStreamPath("test");
    });
    ASSERT_TRUE(WaitUntil([&] { return host.frames.size() >= 20; }, 60s));
    camera->Stop();
    camera->EncodedWriter().Close();
    const QImage shown = vdl::platform::DecodeJpeg(host.frames.back());
    EXPECT_EQ(shown.size(), QSize(320, 240));

    const FmpgFiles files = ReadFmpgFolder(camera->RecordFolder());
    EXPECT_TRUE(files.whole);
    ASSERT_GE(files.records.size(), 20u);
    EXPECT_TRUE(files.records.front().key);
    for (const auto& r : files.records) {
        if (r.key) {
            EXPECT_EQ(FirstUnitType(r.packet), 7);
        }
    }
    const DecodeCount decoded = DecodeRecords(files.records, AV_CODEC_ID_H264);
    EXPECT_EQ(decoded.refused, 0);
    EXPECT_EQ(decoded.frames, static_cast<int>(files.records.size()));
    // The size a reader sees: the first key record's picture.
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ASSERT_EQ(avcodec_open2(ctx, codec, nullptr), 0);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const auto& first = files.records.front().packet;
    av_new_packet(pkt, static_cast<int>(first.size()));
    std::copy(first.begin(), first.end(), pkt->data);
    EXPECT_EQ(avcodec_send_packet(ctx, pkt), 0);
    avcodec_send_packet(ctx, nullptr);
    ASSERT_EQ(avcodec_receive_frame(ctx, frame), 0);
    EXPECT_EQ(frame->width, 320);
    EXPECT_EQ(frame->height, 240);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
}

// A camera of 3x1 pictures (libx264 has no 4:2:0 picture one row high): nothing can be
// recorded, and the error log says so in one line, however many frames come.
TEST_F(StreamsRtspLibxTest, APictureTooSmallToEncodeIsLoggedOnceForItsSize) {
    const auto clip = Temp() / "tiny.mkv";
    PeerProcess ffmpeg("ffmpeg",
                       {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                        "testsrc2=size=64x64:rate=15,scale=3:1", "-frames:v", "150", "-pix_fmt",
                        "yuv444p", "-c:v", "libx264", "-g", "15", clip.string()},
                       {.output = PeerProcess::Output::kCapture});
    ffmpeg.ReadAll();
    ASSERT_TRUE(ffmpeg.WaitFinished(30s) && ffmpeg.ExitedNormally() && ffmpeg.ExitCode() == 0);
    const int port = FreeLocalPort();
    PeerProcess server("/usr/bin/python3",
                       {SourceDir() + "/engine/tests/peers/rtsp_server.py", std::to_string(port),
                        "--clip", clip.string()},
                       {.output = PeerProcess::Output::kCapture});
    ASSERT_TRUE(server.WaitForOutput("ready", 30s));
    StartCamera([&](twebcamsettings& r) {
        r.SetConnectionType(27);
        r.SetAddress("127.0.0.1:" + std::to_string(port));
        r.SetStreamPath("test");
    });
    const std::string line = "Piha > Kuvaa 3x1 ei voi pakata H.264 -muotoon";
    ASSERT_TRUE(WaitUntil(
        [&] { return host.frames.size() >= 10 && ErrorLogText().find(line) != std::string::npos; },
        60s))
        << ErrorLogText();
    camera->Stop();
    const std::string log = ErrorLogText();
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

// A server that takes the connection and the first request, then says nothing.
TEST_F(StreamsRtspLibxTest, StopEndsAGetterWaitingForASilentCamera) {
    std::atomic<int> connections{0};
    vdl::testing::FakeServer server([&](vdl::testing::FakeConnection& conn) {
        conn.ReadUntil("\r\n\r\n");
        ++connections;
        conn.WaitForPeerClose(120s);
    });
    tstreamthread::WatchdogIntervalMs = 600000;  // only the stop may end it
    StartCamera([&](twebcamsettings& r) {
        r.SetConnectionType(27);
        r.SetAddress("127.0.0.1:" + std::to_string(server.Port()));
        r.SetStreamPath("test");
    });
    ASSERT_TRUE(WaitUntil([&] { return connections.load() > 0; }, 30s));
    ServeFor(200ms);
    const auto before = std::chrono::steady_clock::now();
    camera->Stop();  // returns once the getter's threads have ended
    // Far less than the input's own 10 s time-out: the stop interrupts the read.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 8s);
    EXPECT_TRUE(host.frames.empty());
}

}  // namespace
}  // namespace vdl::engine::testkit
