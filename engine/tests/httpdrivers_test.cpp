// The HTTP drivers of the acquisition thread, each on a real camera object and thread: the
// exact bytes each one sends, logins, the proxy, still pictures from python's http.server,
// the pull stream and picture files.
#include <QStringList>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "engine/http/picturedrivers.h"
#include "engine/http/requestsetup.h"
#include "engine/tests/streamthreadkit.h"
#include "testing/fakecamera.h"
#include "testing/fakeserver.h"
#include "testing/peerprocess.h"

namespace vdl::engine {
namespace {

using namespace std::chrono_literals;
using testkit::Bytes;
using testkit::ToBytes;
using vdl::testing::FakeAuth;
using vdl::testing::FakeConnection;
using vdl::testing::FakeServer;
using vdl::testing::HttpReply;
using vdl::testing::MjpegStream;
using vdl::testing::PushOptions;

class HttpDriversTest : public testkit::StreamThreadTest {};

// Answers every request with one picture (Content-Length given or not) and closes.
FakeServer::Script PictureOnce(std::string picture, bool with_length = true,
                               std::size_t piece = 0) {
    return [picture = std::move(picture), with_length, piece](FakeConnection& c) {
        if (!vdl::testing::ReadHttpRequest(c)) return;
        c.Send(HttpReply(200, "OK", {"Content-Type: image/jpeg"}, picture, with_length), piece);
        c.Close();
    };
}

std::string Head(const std::string& received) {
    return received.substr(0, received.find("\r\n\r\n") + 4);
}

// ---- Request bytes -----------------------------------------------------------------------

TEST_F(HttpDriversTest, EachDriverSendsExactlyItsRequest) {
    const std::string ua = "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Win32)\r\n";
    struct Case {
        const char* name;
        int type;
        int source_kind;
        std::string home;
        std::string expected;  // {host} stands for 127.0.0.1:port
    };
    const Case cases[] = {
        {"type 0 push GET", 0, 0, "",
         "GET /video.mjpg HTTP/1.1\r\nHost: {host}\r\n" + ua +
             "Accept: */*\r\nConnection: keep-alive\r\n\r\n"},
        {"type 12 push POST, home page sent as Referer", 12, 0, "Http://koti.example/",
         "POST /video.mjpg HTTP/1.1\r\nHost: {host}\r\n" + ua +
             "Referer: Http://koti.example/\r\nAccept: */*\r\nPragma: no-cache\r\n"
             "Connection: Keep-Alive\r\nContent-Length: 0\r\n\r\n"},
        {"type 5 AC stream, a home page that is no address is not sent", 5, 0, "index.html",
         "GET /video.mjpg__/ac/stream?mode=v HTTP/1.1\r\nHost: {host}\r\n" + ua +
             "Accept: */*\r\nPragma: no-cache\r\nConnection: Keep-Alive\r\n\r\n"},
        {"type 1 pull", 1, 0, "",
         "GET /video.mjpg HTTP/1.1\r\nHost: {host}\r\n" + ua +
             "Accept: */*\r\nPragma: no-cache\r\nConnection: Keep-Alive\r\n\r\n"},
        {"still pictures whatever the type", 0, 1, "",
         "GET /snap.jpg HTTP/1.1\r\nHost: {host}\r\n" + ua +
             "Accept: */*\r\nPragma: no-cache\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server(PictureOnce(vdl::testing::TestJpeg(1)));
        StartCamera([&](twebcamsettings& r) {
            r.SetAddress("127.0.0.1:" + std::to_string(server.Port()));
            r.SetStreamPath("video.mjpg");
            r.SetSnapshotPath("snap.jpg");
            r.SetConnectionType(c.type);
            r.SetSourceKind(static_cast<std::uint8_t>(c.source_kind));
            r.SetHomePagePath(c.home);
        });
        ASSERT_TRUE(WaitUntil([&] { return server.ConnectionCount() >= 1; }));
        ASSERT_TRUE(server.WaitForFinishedScripts(1));
        camera->Stop();
        std::string expected = c.expected;
        expected.replace(expected.find("{host}"), 6, "127.0.0.1:" + std::to_string(server.Port()));
        EXPECT_EQ(server.Received(0), expected);
        camera.reset();
    }
}

// The proxy gets the absolute address and its own authorization line; the camera user goes
// only when the camera has login on. The affiliate browser replaces the user agent.
TEST_F(HttpDriversTest, ProxyAuthorizationAndAffiliateUserAgent) {
    FakeServer proxy(PictureOnce(vdl::testing::TestJpeg(1)));
    host.SetProxy({true, "127.0.0.1", proxy.Port(), "välittäjä", "salasana"});
    host.context.AffiliateBrowser = "Kumppani/1.0";
    StartCamera([&](twebcamsettings& r) {
        r.SetAddress("kamera.example:8080");
        r.SetSnapshotPath("snap.jpg");
        r.SetSourceKind(1);
    });
    ASSERT_TRUE(proxy.WaitForFinishedScripts(1));
    camera->Stop();
    const std::string head = Head(proxy.Received(0));
    EXPECT_EQ(head.substr(0, head.find("\r\n")),
              "GET http://kamera.example:8080/snap.jpg HTTP/1.1");
    EXPECT_NE(head.find("\r\nUser-Agent: Kumppani/1.0\r\n"), std::string::npos);
    // Basic of the proxy user's bytes as given.
    EXPECT_NE(head.find("\r\nProxy-Authorization: Basic dsOkbGl0dMOkasOkOnNhbGFzYW5h\r\n"),
              std::string::npos);
    EXPECT_EQ(head.find("\r\nAuthorization:"), std::string::npos);
}

// Type 0 logs in with Basic or Digest as the record says.
TEST_F(HttpDriversTest, PushStreamLogsInWithBasicAndDigest) {
    for (bool digest : {false, true}) {
        SCOPED_TRACE(digest ? "Digest" : "Basic");
        host.frames.clear();
        MjpegStream stream;
        for (int i = 0; i < 3; ++i) stream.pictures.push_back(vdl::testing::TestJpeg(i));
        PushOptions options;
        options.auth =
            digest ? FakeAuth::Digest("admin", "s4lainen") : FakeAuth::Basic("admin", "s4lainen");
        FakeServer server(vdl::testing::MjpegPushScript(stream, options));
        StartCamera([&](twebcamsettings& r) {
            r.SetAddress("127.0.0.1:" + std::to_string(server.Port()));
            r.SetStreamPath("video.mjpg");
            r.SetUseLogin(true);
            r.SetLoginUser("admin");
            r.SetLoginPassword("s4lainen");
            r.SetUseDigest(digest);
        });
        ASSERT_TRUE(WaitUntil([&] { return host.frames.size() >= 3; }));
        camera->Stop();
        EXPECT_EQ(host.frames[0], ToBytes(stream.pictures[0]));
        camera.reset();
    }
}

// ---- Still pictures, pull and files ---------------------------------------------------------

TEST(HttpDriversRefresh, IntervalFromTheRecord) {
    EXPECT_EQ(http::RefreshInterval(2), 2000ms);
    EXPECT_EQ(http::RefreshInterval(-500), 500ms);
    EXPECT_EQ(http::RefreshInterval(0), 0ms);
    EXPECT_TRUE(http::IsFileAddress("FILE:\\\\/tmp/a.jpg"));
    EXPECT_FALSE(http::IsFileAddress("file:/tmp/a.jpg"));
}

// python's http.server as a still-picture camera: a picture per refresh, no log entry.
TEST_F(HttpDriversTest, StillPicturesFromPythonHttpServer) {
    const auto dir = Temp() / "www";
    std::filesystem::create_directories(dir);
    const std::string picture = vdl::testing::TestJpeg(7);
    std::ofstream(dir / "kuva.jpg", std::ios::binary) << picture;
    vdl::testing::PeerProcess server(
        "/usr/bin/python3",
        {"-u", "-c",
         "import http.server,socketserver,functools,sys\n"
         "h=functools.partial(http.server.SimpleHTTPRequestHandler,directory=sys.argv[1])\n"
         "s=socketserver.TCPServer(('127.0.0.1',0),h)\n"
         "print(s.server_address[1],flush=True)\n"
         "s.serve_forever()\n",
         dir.string()},
        {.output = vdl::testing::PeerProcess::Output::kMerged});
    ASSERT_TRUE(server.WaitForOutput("\n", std::chrono::seconds(10)));
    const int port = std::atoi(server.Printed().c_str());
    ASSERT_GT(port, 0);
    StartCamera([&](twebcamsettings& r) {
        r.SetAddress("127.0.0.1:" + std::to_string(port));
        r.SetSnapshotPath("kuva.jpg");
        r.SetSourceKind(1);
        r.SetRefresh(-100);
    });
    ASSERT_TRUE(WaitUntil([&] { return host.frames.size() >= 3; }));
    camera->Stop();
    server.Kill();
    for (const auto& f : host.frames) EXPECT_EQ(f, ToBytes(picture));
    EXPECT_EQ(ErrorLogText(), "");
    EXPECT_FALSE(camera->ConnectionLost.load());
}

// A pull reply is one picture however it is split, with or without a Content-Length.
TEST_F(HttpDriversTest, PullReplyIsOnePictureWithOrWithoutLength) {
    for (bool with_length : {true, false}) {
        SCOPED_TRACE(with_length);
        host.frames.clear();
        const std::string picture = vdl::testing::TestJpeg(3, 64, 48);
        FakeServer server(PictureOnce(picture, with_length, 100));
        StartCamera([&](twebcamsettings& r) {
            r.SetAddress("127.0.0.1:" + std::to_string(server.Port()));
            r.SetStreamPath("pull.jpg");
            r.SetConnectionType(1);
        });
        ASSERT_TRUE(WaitUntil([&] { return host.frames.size() >= 3; }));
        camera->Stop();
        for (const auto& f : host.frames) EXPECT_EQ(f, ToBytes(picture));
        EXPECT_EQ(ErrorLogText(), "");
        camera.reset();
    }
}

// A "file:\\" still source shows its file once per attempt.
TEST_F(HttpDriversTest, PictureFileIsShownOncePerAttempt) {
    const auto file = Temp() / "kuva.jpg";
    const std::string picture = vdl::testing::TestJpeg(5);
    std::ofstream(file, std::ios::binary) << picture;
    StartCamera([&](twebcamsettings& r) {
        r.SetAddress(file.string());
        r.SetSnapshotPath("file:\\\\");
        r.SetSourceKind(1);
    });
    ASSERT_TRUE(WaitUntil([&] { return host.frames.size() >= 2; }));
    camera->Stop();
    EXPECT_EQ(host.frames[0], ToBytes(picture));
}

}  // namespace
}  // namespace vdl::engine
