// RTSP cameras (types 23 and 25) against a real GStreamer RTSP server on 127.0.0.1: decoded
// frames reach the host, the hour file holds the packets ffmpeg itself gets from the same
// server (with the parameter sets in front of key frames, which this server sends only in its
// session description), a login with characters that need encoding, and a server killed in
// the middle of the stream.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/tests/streamspeers.h"
#include "engine/tests/streamthreadkit.h"

namespace vdl::engine::testkit {
namespace {

class StreamsRtspTest : public StreamThreadTest {
  protected:
    void SetUp() override {
        StreamThreadTest::SetUp();
        // Opening an RTSP session takes a while under the sanitizers.
        tstreamthread::WatchdogIntervalMs = 4000;
    }

    twebcam& StartRtspCamera(int port, int type = 23, const std::string& user = {},
                             const std::string& password = {}) {
        return StartCamera([&](twebcamsettings& r) {
            r.SetConnectionType(type);
            r.SetAddress("127.0.0.1:" + std::to_string(port));
            r.SetStreamPath("test");
            if (!user.empty()) {
                r.SetUseLogin(true);
                r.SetLoginUser(user);
                r.SetLoginPassword(password);
            }
        });
    }

    FmpgFiles StopAndRead() {
        camera->Stop();
        camera->EncodedWriter().Close();
        return ReadFmpgFolder(camera->RecordFolder());
    }
};

TEST_F(StreamsRtspTest, FramesReachTheHostAndPacketsAreRecordedAsFfmpegGetsThem) {
    const int port = FreeLocalPort();
    auto server = StartRtspServer(port);
    ASSERT_NE(server, nullptr);
    StartRtspCamera(port);
    ASSERT_TRUE(WaitUntil([&] { return host.frames.size() >= 20; }, std::chrono::seconds(60)));
    const FmpgFiles files = StopAndRead();
    ASSERT_GE(files.records.size(), 20u);
    EXPECT_TRUE(files.whole);
    EXPECT_TRUE(files.records.front().key);

    const auto ffmpeg = FfmpegPackets("rtsp://127.0.0.1:" + std::to_string(port) + "/test",
                                      files.records.size(), {"-rtsp_transport", "tcp"});
    const int keys = ExpectRecordsAreFfmpegPackets(files.records, ffmpeg);
    EXPECT_GE(keys, 2);
    // And the recording decodes from its key frames alone, every packet a picture.
    const DecodeCount decoded = DecodeRecords(files.records, AV_CODEC_ID_H264);
    EXPECT_EQ(decoded.refused, 0);
    EXPECT_EQ(decoded.frames, static_cast<int>(files.records.size()));
}

TEST_F(StreamsRtspTest, LoginWithCharactersThatNeedEncoding) {
    const int port = FreeLocalPort();
    auto server = StartRtspServer(port, "katsoja", "s@la:na/1%");
    ASSERT_NE(server, nullptr);
    StartRtspCamera(port, 25, "katsoja", "s@la:na/1%");
    EXPECT_TRUE(WaitUntil([&] { return host.frames.size() >= 3; }, std::chrono::seconds(60)));
    EXPECT_EQ(camera->SessionCookie(), "");
}

TEST_F(StreamsRtspTest, WrongPasswordBringsNothing) {
    const int port = FreeLocalPort();
    auto server = StartRtspServer(port, "katsoja", "oikea");
    ASSERT_NE(server, nullptr);
    tstreamthread::WatchdogIntervalMs = 1000;
    StartRtspCamera(port, 23, "katsoja", "väärä");
    // Given up by the watchdog, the camera reports the connection lost.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return std::count(host.statuses.begin(), host.statuses.end(), kStatusConnectionLost) >
                   0;
        },
        std::chrono::seconds(60)));
    EXPECT_TRUE(host.frames.empty());
}

TEST_F(StreamsRtspTest, ServerKilledMidStreamThenBack) {
    tstreamthread::WatchdogIntervalMs = 2000;
    const int port = FreeLocalPort();
    auto server = StartRtspServer(port);
    ASSERT_NE(server, nullptr);
    StartRtspCamera(port);
    ASSERT_TRUE(WaitUntil([&] { return host.frames.size() >= 10; }, std::chrono::seconds(60)));
    server->Kill();
    ASSERT_TRUE(WaitUntil(
        [&] {
            return std::count(host.statuses.begin(), host.statuses.end(), kStatusConnectionLost) >
                   0;
        },
        std::chrono::seconds(60)));
    const std::size_t before = host.frames.size();
    server = StartRtspServer(port);
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(
        WaitUntil([&] { return host.frames.size() >= before + 10; }, std::chrono::seconds(60)));
    EXPECT_EQ(host.statuses.back(), kStatusReceiving);
    const FmpgFiles files = StopAndRead();
    EXPECT_TRUE(files.whole);
    ASSERT_GE(files.records.size(), 20u);
    const DecodeCount decoded = DecodeRecords(files.records, AV_CODEC_ID_H264);
    EXPECT_EQ(decoded.refused, 0);
    EXPECT_EQ(decoded.frames, static_cast<int>(files.records.size()));
}

}  // namespace
}  // namespace vdl::engine::testkit
