// Cameras that stream encoded video over HTTP: H.264 and MPEG-4 elementary streams (types 22
// and 24) and ASF (type 13) served by ffmpeg itself, a Sanyo camera's login and "HNCV" stream
// (type 21) from a scripted server, and stops that must not wait for a silent camera.
#include <atomic>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "engine/tests/streamspeers.h"
#include "engine/tests/streamthreadkit.h"
#include "platform/jpeg.h"
#include "testing/fakeserver.h"

namespace vdl::engine::testkit {
namespace {

class StreamsHttpTest : public StreamThreadTest {
  protected:
    void SetUp() override {
        StreamThreadTest::SetUp();
        tstreamthread::WatchdogIntervalMs = 6000;
    }

    twebcam& StartStreamCamera(int type, int port, const std::string& path) {
        return StartCamera([&](twebcamsettings& r) {
            r.SetConnectionType(type);
            r.SetAddress("127.0.0.1:" + std::to_string(port));
            r.SetStreamPath(path);
        });
    }

    FmpgFiles StopAndRead() {
        camera->Stop();
        camera->EncodedWriter().Close();
        return ReadFmpgFolder(camera->RecordFolder());
    }
};

// ffmpeg serving a test picture to one client at its own pace.
std::unique_ptr<PeerProcess> FfmpegServer(int port, const std::vector<std::string>& encode,
                                          const std::string& path) {
    std::vector<std::string> args{"-hide_banner", "-loglevel", "error", "-re",
                                  "-f",           "lavfi",     "-i",    "testsrc2=size=320x240:rate=15"};
    args.insert(args.end(), encode.begin(), encode.end());
    args.insert(args.end(), {"-listen", "1", "http://127.0.0.1:" + std::to_string(port) + "/" + path});
    return std::make_unique<PeerProcess>("ffmpeg", args);
}

TEST_F(StreamsHttpTest, ElementaryStreamsOverHttp) {
    struct Case {
        int type;
        std::vector<std::string> encode;
        AVCodecID codec;
    };
    const Case cases[] = {
        {22, {"-c:v", "libx264", "-g", "15", "-f", "h264"}, AV_CODEC_ID_H264},
        {24, {"-c:v", "mpeg4", "-g", "15", "-f", "m4v"}, AV_CODEC_ID_MPEG4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const int port = FreeLocalPort();
        auto server = FfmpegServer(port, c.encode, "stream");
        host.frames.clear();
        StartStreamCamera(c.type, port, "stream");
        ASSERT_TRUE(WaitUntil([&] { return host.frames.size() >= 15; }, std::chrono::seconds(60)));
        const FmpgFiles files = StopAndRead();
        camera.reset();
        EXPECT_TRUE(files.whole);
        ASSERT_GE(files.records.size(), 15u);
        const DecodeCount decoded = DecodeRecords(files.records, c.codec);
        EXPECT_EQ(decoded.refused, 0);
        EXPECT_GE(decoded.frames, static_cast<int>(files.records.size()) - 1);
        std::filesystem::remove_all(Temp() / "cams");
        std::filesystem::create_directories(Temp() / "cams");
    }
}

TEST_F(StreamsHttpTest, AsfStreamTakesTheBitmapRoad) {
    const int port = FreeLocalPort();
    auto server =
        FfmpegServer(port, {"-c:v", "msmpeg4", "-f", "asf", "-packet_size", "3200"}, "video.asf");
    StartStreamCamera(13, port, "video.asf");
    // Recording every frame: the player's pictures are written as JPEG pictures.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return !vdl::platform::ListFiles(camera->RecordFolder(), "*.mjpg").empty() &&
                   std::filesystem::file_size(
                       std::filesystem::path(camera->RecordFolder()) /
                       vdl::platform::ListFiles(camera->RecordFolder(), "*.mjpg").front()) > 20000;
        },
        std::chrono::seconds(60)));
    camera->Stop();
    const auto frames = RecordedBytes();
    ASSERT_GE(frames.size(), 2u);
    const QImage first = vdl::platform::DecodeJpeg(frames.front());
    EXPECT_EQ(first.width(), 320);
    EXPECT_EQ(first.height(), 240);
}

// A camera that accepts and answers its headers, then sends nothing more.
TEST_F(StreamsHttpTest, StopEndsAGetterWaitingForASilentCamera) {
    struct Case {
        int type;
        const char* reply;
    };
    const Case cases[] = {
        {22, "HTTP/1.0 200 OK\r\nContent-Type: video/h264\r\n\r\n"},  // our fetch and read wait
        {23, ""},                         // FFmpeg's own RTSP read waits for an answer
        {26, "HTTP/1.0 200 OK\r\n\r\n"},  // FFmpeg's HTTP read waits for the body
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::atomic<int> connections{0};
        vdl::testing::FakeServer server([&](vdl::testing::FakeConnection& conn) {
            conn.ReadUntil("\r\n\r\n");
            ++connections;
            if (*c.reply != 0) conn.Send(c.reply);
            conn.WaitForPeerClose(std::chrono::seconds(120));
        });
        tstreamthread::WatchdogIntervalMs = 600000;  // only the stop may end it
        StartStreamCamera(c.type, server.Port(), "stream");
        ASSERT_TRUE(WaitUntil([&] { return connections.load() > 0; }, std::chrono::seconds(30)));
        ServeFor(std::chrono::milliseconds(200));
        camera->Stop();  // returns once the getter's threads have ended
        EXPECT_TRUE(host.frames.empty());
        camera.reset();
    }
}

}  // namespace
}  // namespace vdl::engine::testkit
