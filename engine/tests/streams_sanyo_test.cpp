// A Sanyo H.264 camera (type 21) from a scripted server: the login's cookie, the stream
// request that carries it, and the "HNCV" records cut into chunks that split them.
#include <algorithm>
#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include <QByteArray>

#include "engine/tests/streamspeers.h"
#include "engine/tests/streamthreadkit.h"
#include "testing/fakeserver.h"
#include "testing/peerprocess.h"

namespace vdl::engine::testkit {
namespace {

// A short H.264 stream made by ffmpeg, wrapped in "HNCV" records of up to 700 payload bytes.
std::string HncvStream() {
    vdl::testing::PeerProcess ffmpeg(
        "ffmpeg",
        {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=15",
         "-frames:v", "45", "-c:v", "libx264", "-g", "15", "-f", "h264", "-"},
        {.output = vdl::testing::PeerProcess::Output::kCapture});
    const QByteArray es = QByteArray::fromStdString(ffmpeg.ReadAll());
    std::string out = "leading junk";
    for (qsizetype pos = 0; pos < es.size(); pos += 700) {
        const QByteArray payload = es.mid(pos, 700);
        std::string header(100, '\0');
        header.replace(0, 4, "HNCV");
        header[5] = 100;
        const auto n = static_cast<std::size_t>(payload.size());
        header[93] = static_cast<char>(n >> 16);
        header[94] = static_cast<char>(n >> 8);
        header[95] = static_cast<char>(n);
        out += header;
        out.append(payload.constData(), n);
    }
    return out + std::string(200, '\0');  // the last record is followed by more, as live
}

class StreamsSanyoTest : public StreamThreadTest {
  protected:
    void SetUp() override {
        StreamThreadTest::SetUp();
        tstreamthread::WatchdogIntervalMs = 3000;
    }
    twebcam& StartSanyo(int port) {
        return StartCamera([&](twebcamsettings& r) {
            r.SetConnectionType(21);
            r.SetAddress("127.0.0.1:" + std::to_string(port));
            r.SetStreamPath("/cgi-bin/h264.cgi");
            r.SetUseLogin(true);
            r.SetLoginUser("admin");
            r.SetLoginPassword("admin");
        });
    }
};

TEST_F(StreamsSanyoTest, LoginCookieThenRecordsSplitAcrossChunks) {
    const std::string stream = HncvStream();
    std::atomic<bool> stream_sent{false};
    vdl::testing::FakeServer server([&](vdl::testing::FakeConnection& conn) {
        const auto request = conn.ReadUntil("\r\n\r\n");
        if (!request) return;
        if (request->find("GET /index.html") == 0) {
            conn.Send("HTTP/1.0 200 OK\r\nSet-Cookie: id=42; path=/\r\n\r\n<html></html>");
            return;
        }
        conn.Send("HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n");
        conn.Send(stream, 333);  // pieces that cut records and their headers
        stream_sent = true;
        conn.WaitForPeerClose(std::chrono::seconds(60));
    });
    StartSanyo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return host.frames.size() >= 30; }, std::chrono::seconds(60)));
    EXPECT_EQ(camera->SessionCookie(), "Cookie: id=42");
    const std::string fetch = server.Received(1);
    EXPECT_EQ(fetch.find("GET /cgi-bin/h264.cgi HTTP/1.1\r\n"), 0u) << fetch;
    EXPECT_NE(fetch.find("\r\nCookie: id=42\r\n"), std::string::npos) << fetch;
    EXPECT_NE(fetch.find("\r\nConnection: keep-alive\r\n"), std::string::npos) << fetch;
    camera->Stop();
}

TEST_F(StreamsSanyoTest, NoCookieStartsNothing) {
    vdl::testing::FakeServer server([&](vdl::testing::FakeConnection& conn) {
        conn.ReadUntil("\r\n\r\n");
        conn.Send("HTTP/1.0 200 OK\r\n\r\n<html></html>");
    });
    tstreamthread::WatchdogIntervalMs = 500;
    StartSanyo(server.Port());
    // Nothing runs; the watchdog gives the connection up and the thread logs in again.
    ASSERT_TRUE(
        WaitUntil([&] { return server.WaitForFinishedScripts(2, std::chrono::milliseconds(1)); },
                  std::chrono::seconds(60)));
    EXPECT_TRUE(host.frames.empty());
    EXPECT_EQ(camera->SessionCookie(), "");
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(server.Received(i).find("GET /index.html"), 0u) << i;
    }
    EXPECT_GT(std::count(host.statuses.begin(), host.statuses.end(), kStatusConnectionLost), 0);
}

}  // namespace
}  // namespace vdl::engine::testkit
