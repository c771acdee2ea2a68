// An RTSP camera (type 23) that sends one picture every five seconds, against a real GStreamer
// RTSP server replaying a clip. Its stream says it runs at 25 pictures a second, as a camera
// set to a low rate often still does; FFmpeg's stream probe, left to count pictures for a
// frame rate, would take a couple of minutes. The camera must record within a minute of its
// start, under the real acquisition watchdog.
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/tests/ffmpegdecode.h"
#include "engine/tests/streamspeers.h"
#include "engine/tests/streamthreadkit.h"

namespace vdl::engine::testkit {
namespace {

class StreamsSlowRtspTest : public StreamThreadTest {};

TEST_F(StreamsSlowRtspTest, ACameraAtOnePictureInFiveSecondsRecordsWithinAMinute) {
    tstreamthread::WatchdogIntervalMs = 25000;
    const auto clip = Temp() / "slow.mkv";
    PeerProcess("ffmpeg", {"-y",
                           "-v",
                           "error",
                           "-f",
                           "lavfi",
                           "-i",
                           "testsrc2=size=640x480:rate=1/5",
                           "-frames:v",
                           "24",
                           "-c:v",
                           "libx264",
                           "-preset",
                           "ultrafast",
                           "-g",
                           "4",
                           "-bf",
                           "0",
                           "-pix_fmt",
                           "yuv420p",
                           "-bsf:v",
                           "h264_metadata=tick_rate=50",
                           clip.string()},
                {.output = PeerProcess::Output::kCapture})
        .ReadAll();
    const int port = FreeLocalPort();
    auto server = StartRtspClipServer(port, clip);
    ASSERT_NE(server, nullptr);
    StartCamera([&](twebcamsettings& r) {
        r.SetConnectionType(23);
        r.SetAddress("127.0.0.1:" + std::to_string(port));
        r.SetStreamPath("test");
    });
    const auto recorded = [&] {
        return std::filesystem::exists(camera->RecordFolder()) &&
               !ReadFmpgFolder(camera->RecordFolder()).records.empty();
    };
    ASSERT_TRUE(WaitUntil(recorded, std::chrono::seconds(60)));
    ASSERT_TRUE(WaitUntil([&] { return !host.frames.empty(); }, std::chrono::seconds(10)));
    camera->Stop();
    camera->EncodedWriter().Close();
    const FmpgFiles files = ReadFmpgFolder(camera->RecordFolder());
    ASSERT_FALSE(files.records.empty());
    EXPECT_TRUE(files.whole);
    EXPECT_TRUE(files.records.front().key);
    const DecodeCount decoded = DecodeRecords(files.records, AV_CODEC_ID_H264);
    EXPECT_EQ(decoded.refused, 0);
    EXPECT_EQ(decoded.frames, static_cast<int>(files.records.size()));
    EXPECT_EQ(decoded.width, 640);
    EXPECT_EQ(decoded.height, 480);
}

}  // namespace
}  // namespace vdl::engine::testkit
