// A getter whose decoding is held back (a blocked decode hook stands in for a busy machine or
// window) against a real GStreamer RTSP server on 127.0.0.1: every packet still goes on and is
// recorded, byte for byte as ffmpeg gets it; the decodes are skipped up to the next key frame,
// counted, and told once per run; decoding takes up again after the gap.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/streams/trtspgetter.h"
#include "engine/tests/streamspeers.h"
#include "engine/tests/streamthreadkit.h"

namespace vdl::engine::testkit {
namespace {

using namespace std::chrono_literals;

// Holds every decode until released.
class DecodeHold {
  public:
    void Wait() {
        std::unique_lock lock(mu_);
        ++held_;
        released_cv_.wait(lock, [this] { return released_; });
    }
    void Release() {
        {
            std::lock_guard lock(mu_);
            released_ = true;
        }
        released_cv_.notify_all();
    }
    int Held() {
        std::lock_guard lock(mu_);
        return held_;
    }

  private:
    std::mutex mu_;
    std::condition_variable released_cv_;
    bool released_ = false;
    int held_ = 0;
};

std::string TestUrl(int port) {
    return "rtsp://127.0.0.1:" + std::to_string(port) + "/test";
}

class StreamsHeldBackTest : public StreamThreadTest {
  protected:
    void SetUp() override {
        StreamThreadTest::SetUp();
        // Opening an RTSP session takes a while under the sanitizers.
        tstreamthread::WatchdogIntervalMs = 4000;
    }
    void TearDown() override {
        hold.Release();
        StreamThreadTest::TearDown();
        tstreamthread::BeforeDecodeForTests = nullptr;
    }

    DecodeHold hold;
};

TEST_F(StreamsHeldBackTest, GetterHandsOnEveryPacketAndSkipsItsDecodesToTheNextKeyFrame) {
    const int port = FreeLocalPort();
    auto server = StartRtspServer(port);
    ASSERT_NE(server, nullptr);
    trtspgetter getter("127.0.0.1:" + std::to_string(port), "test", "rtsp://", "", "", 1);
    struct Seen {
        std::vector<std::vector<std::uint8_t>> packets;
        std::vector<std::uint64_t> skipped_before;  // the count when each packet came
        std::vector<std::string> skip_texts;
        int frames = 0;
    };
    std::mutex mu;
    Seen seen;
    // Declared after the getter, so a failed assertion releases the decode before the getter
    // is stopped.
    struct ReleaseOnExit {
        DecodeHold& hold;
        ~ReleaseOnExit() { hold.Release(); }
    } release_on_exit{hold};
    getter.OnPacket = [&](int, std::span<const std::uint8_t> data, bool,
                          const streams::VideoStream&) {
        const std::uint64_t skipped = getter.SkippedDecodes();
        std::lock_guard lock(mu);
        seen.packets.emplace_back(data.begin(), data.end());
        seen.skipped_before.push_back(skipped);
    };
    getter.OnFrame = [&](int, const streams::DecodedFrame&) {
        std::lock_guard lock(mu);
        ++seen.frames;
    };
    getter.OnDecodeSkipping = [&](int, const std::string& text) {
        std::lock_guard lock(mu);
        seen.skip_texts.push_back(text);
    };
    getter.BeforeDecode = [&] { hold.Wait(); };
    getter.Start();
    const auto packets = [&] {
        std::lock_guard lock(mu);
        return seen.packets.size();
    };
    // Two key-frame intervals beyond the full queue.
    constexpr std::size_t kQueued = 1 + streams::DecodeQueue::kDefaultCapacity;
    ASSERT_TRUE(WaitUntil([&] { return packets() >= kQueued + 31; }, 60s));
    {
        std::lock_guard lock(mu);
        EXPECT_EQ(hold.Held(), 1) << "the first packet's decode is the one held";
        EXPECT_EQ(seen.frames, 0);
        // One decode held and the queue full; every packet after that was skipped.
        for (std::size_t i = 0; i < seen.packets.size(); ++i) {
            ASSERT_EQ(seen.skipped_before[i], i < kQueued ? 0u : i - kQueued) << "packet " << i;
        }
        ASSERT_EQ(seen.skip_texts.size(), 1u);
        EXPECT_NE(seen.skip_texts[0].find("skipped"), std::string::npos) << seen.skip_texts[0];
    }
    // Released, the decoder works off its queue and takes up again at a key frame after the
    // gap: more pictures than it had packets queued, and the run of skips is still one.
    hold.Release();
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::lock_guard lock(mu);
            return seen.frames > static_cast<int>(kQueued) + 15;
        },
        60s));
    getter.Stop();
    EXPECT_GT(getter.SkippedDecodes(), 30u);
    std::lock_guard lock(mu);
    EXPECT_EQ(seen.skip_texts.size(), 1u);
    const auto ffmpeg =
        FfmpegPackets(TestUrl(port), seen.packets.size(), {"-rtsp_transport", "tcp"});
    ASSERT_EQ(ffmpeg.size(), seen.packets.size());
    for (std::size_t i = 0; i < ffmpeg.size(); ++i) {
        const auto& p = seen.packets[i];
        ASSERT_EQ(p.size(), ffmpeg[i].size) << "packet " << i;
        EXPECT_EQ(Md5(p.data(), p.size()), ffmpeg[i].md5) << "packet " << i;
    }
}

TEST_F(StreamsHeldBackTest, StationRecordsEveryPacketAndLogsTheRunOnce) {
    const int port = FreeLocalPort();
    auto server = StartRtspServer(port);
    ASSERT_NE(server, nullptr);
    tstreamthread::BeforeDecodeForTests = [this] { hold.Wait(); };
    StartCamera([&](twebcamsettings& r) {
        r.SetConnectionType(23);
        r.SetAddress("127.0.0.1:" + std::to_string(port));
        r.SetStreamPath("test");
    });
    const std::string kSkipped = "skipped up to the next key frame";
    ASSERT_TRUE(WaitUntil([&] { return ErrorLogText().find(kSkipped) != std::string::npos; }, 60s));
    // Two more key-frame intervals of skips, longer than the watchdog's time: the packets keep
    // the connection alive though no picture comes.
    ServeFor(5s);
    EXPECT_TRUE(host.frames.empty());
    hold.Release();
    camera->Stop();
    camera->EncodedWriter().Close();
    const FmpgFiles files = ReadFmpgFolder(camera->RecordFolder());
    ASSERT_GE(files.records.size(), 1 + streams::DecodeQueue::kDefaultCapacity + 45);
    EXPECT_TRUE(files.whole);
    EXPECT_TRUE(files.records.front().key);
    const auto ffmpeg =
        FfmpegPackets(TestUrl(port), files.records.size(), {"-rtsp_transport", "tcp"});
    EXPECT_GE(ExpectRecordsAreFfmpegPackets(files.records, ffmpeg), 5);

    const std::string log = ErrorLogText();
    std::size_t lines = 0;
    for (auto at = log.find(kSkipped); at != std::string::npos; at = log.find(kSkipped, at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_NE(log.find("Piha"), std::string::npos) << log;
    EXPECT_EQ(std::count(host.statuses.begin(), host.statuses.end(), kStatusConnectionLost), 0);
}

}  // namespace
}  // namespace vdl::engine::testkit
