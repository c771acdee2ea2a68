// The session-login drivers (types 14 to 17 and 19) on a real camera object and acquisition
// thread, each against a fake camera playing the whole session: the requests in order with
// their exact lines, pictures reaching the host, and cameras that refuse a session.
#include "engine/http/sessiondrivers.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "engine/tests/streamthreadkit.h"
#include "testing/fakecamera.h"
#include "testing/fakeserver.h"
#include "testing/fakesessioncameras.h"

namespace vdl::engine {
namespace {

using namespace std::chrono_literals;
using testkit::ToBytes;
using vdl::testing::AnswerEach;
using vdl::testing::FakeServer;
using vdl::testing::HttpReply;
using vdl::testing::HttpRequest;
using vdl::testing::PictureReply;
using vdl::testing::PushReply;
using vdl::testing::TestJpeg;

// The requests a fake camera saw, in order, from its connection threads.
class RequestLog {
  public:
    void Add(const HttpRequest& r) {
        std::lock_guard lock(mu_);
        requests_.push_back(r);
    }
    std::vector<HttpRequest> All() const {
        std::lock_guard lock(mu_);
        return requests_;
    }
    std::size_t Count() const {
        std::lock_guard lock(mu_);
        return requests_.size();
    }

  private:
    mutable std::mutex mu_;
    std::vector<HttpRequest> requests_;
};

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool HasLine(const HttpRequest& r, const std::string& line) {
    return r.head.find("\r\n" + line + "\r\n") != std::string::npos;
}

class SessionDriversTest : public testkit::StreamThreadTest {
  protected:
    twebcam& StartSession(int type, const FakeServer& server, bool login = false, int refresh = 0,
                          int source_kind = 0) {
        return StartCamera([&](twebcamsettings& r) {
            r.SetAddress("127.0.0.1:" + std::to_string(server.Port()));
            r.SetConnectionType(type);
            r.SetSnapshotPath("snap.jpg");
            r.SetStreamPath("video.mjpg");
            r.SetUseLogin(login);
            r.SetLoginUser("admin");
            r.SetLoginPassword("p&ss w");
            r.SetRefresh(refresh);
            r.SetSourceKind(static_cast<std::uint8_t>(source_kind));
        });
    }
    bool WaitFrames(std::size_t n) {
        return WaitUntil([&] { return host.frames.size() >= n; });
    }
};

TEST_F(SessionDriversTest, PelcoLogsInAndSendsItsCookie) {
    RequestLog log;
    const std::string jpeg = TestJpeg(1);
    FakeServer server(AnswerEach([&](const HttpRequest& r) {
        log.Add(r);
        if (r.method == "POST") {
            return HttpReply(200, "OK", {"Set-Cookie: PHPSESSID=77ff; path=/"}, "ok");
        }
        return PictureReply(jpeg);
    }));
    StartSession(14, server, true);
    ASSERT_TRUE(WaitFrames(2));
    camera->Stop();
    EXPECT_EQ(host.frames[0], ToBytes(jpeg));
    const auto requests = log.All();
    ASSERT_GE(requests.size(), 3u);
    const HttpRequest& login = requests[0];
    EXPECT_EQ(login.method + " " + login.target, "POST /content/login.php");
    EXPECT_TRUE(HasLine(login, "Content-type: application/x-www-form-urlencoded"));
    // The form is percent-encoded: "&" and " " in the password cannot break it.
    EXPECT_EQ(login.body, "username=admin&password=p%26ss%20w");
    for (std::size_t i = 1; i < requests.size(); ++i) {
        const HttpRequest& r = requests[i];
        EXPECT_EQ(r.method + " " + r.target, "GET /snap.jpg");
        EXPECT_TRUE(HasLine(r, "Pragma: no-cache"));
        EXPECT_TRUE(HasLine(r, "Cookie: vidfmt=mjpeg; mjpeg_opts=15; PHPSESSID=77ff"));
        // The session carries the login, not the picture requests.
        EXPECT_FALSE(r.Header("Authorization").has_value());
    }
}

TEST_F(SessionDriversTest, SanyoTakesItsCookieThenPictures) {
    RequestLog log;
    const std::string jpeg = TestJpeg(2);
    FakeServer server(AnswerEach([&](const HttpRequest& r) {
        log.Add(r);
        if (r.target == "/index.html") {
            return HttpReply(200, "OK", {"Set-Cookie: SID=abc123; path=/"}, "<html></html>");
        }
        return PictureReply(jpeg);
    }));
    StartSession(15, server, true);
    ASSERT_TRUE(WaitFrames(2));
    camera->Stop();
    EXPECT_EQ(host.frames[0], ToBytes(jpeg));
    const auto requests = log.All();
    ASSERT_GE(requests.size(), 3u);
    // The session request: only the camera's login, nothing of the picture preparation.
    EXPECT_EQ(requests[0].head,
              "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                  "\r\nAuthorization: Basic YWRtaW46cCZzcyB3\r\n\r\n");
    EXPECT_EQ(requests[1].target, "/snap.jpg");
    EXPECT_TRUE(HasLine(requests[1], "Pragma: no-cache"));
    EXPECT_TRUE(HasLine(requests[1], "Cookie: SID=abc123"));
}

TEST_F(SessionDriversTest, PanasonicGetUidSessionThenStream) {
    for (const std::string uid : {"4711", "0"}) {
        SCOPED_TRACE(uid);
        RequestLog log;
        const std::vector<std::string> pictures = {TestJpeg(3), TestJpeg(4)};
        FakeServer server(AnswerEach([&](const HttpRequest& r) {
            log.Add(r);
            if (StartsWith(r.target, "/cgi-bin/getuid")) {
                return HttpReply(200, "OK", {}, "<script>var giUid = " + uid + ";</script>");
            }
            return PushReply(pictures);
        }));
        host.frames.clear();
        StartSession(16, server);
        ASSERT_TRUE(WaitFrames(2));
        camera->Stop();
        EXPECT_EQ(host.frames[0], ToBytes(pictures[0]));
        EXPECT_EQ(host.frames[1], ToBytes(pictures[1]));
        const auto requests = log.All();
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests[0].target, "/cgi-bin/getuid?FILE=3&vcodec=jpeg");
        // A giUid that reads as 0 is not kept: the address carries an empty UID.
        EXPECT_EQ(requests[1].target, "/video.mjpg&UID=" + (uid == "0" ? "" : uid));
        EXPECT_TRUE(HasLine(requests[1], "Connection: keep-alive"));
        camera.reset();
    }
}

TEST_F(SessionDriversTest, PanasonicPageSessionThenPictures) {
    RequestLog log;
    const std::string jpeg = TestJpeg(5);
    FakeServer server(AnswerEach([&](const HttpRequest& r) {
        log.Add(r);
        if (StartsWith(r.target, "/cgi-bin/getuid")) {
            return HttpReply(200, "OK", {}, "<a href=\"/live.html?UID=55aa\r&LANG=fi\">");
        }
        return PictureReply(jpeg);
    }));
    StartSession(17, server);
    ASSERT_TRUE(WaitFrames(2));
    camera->Stop();
    const auto requests = log.All();
    ASSERT_GE(requests.size(), 3u);
    const std::string& first = requests[0].target;
    ASSERT_TRUE(StartsWith(first, "/cgi-bin/getuid?PAGE="));
    const std::string page = first.substr(21, first.find('&') - 21);
    EXPECT_EQ(page.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(first.substr(first.find('&')), "&FILE=indexnw.html");
    // The carriage return in the reply's identifier does not reach the address.
    EXPECT_EQ(requests[1].target, "/snap.jpg?UID=55aa");
    EXPECT_EQ(requests[2].target, "/snap.jpg?UID=55aa");
}

// Canon: open, pictures with the session's identifier and one cache-buster, and a thread
// told to end during the wait between pictures, its camera still running, closes the
// session.
TEST_F(SessionDriversTest, CanonOpensFetchesAndClosesOnStop) {
    RequestLog log;
    const std::string jpeg = TestJpeg(6);
    FakeServer server(AnswerEach([&](const HttpRequest& r) {
        log.Add(r);
        if (StartsWith(r.target, "/-wvhttp-01-/open.cgi")) {
            return HttpReply(200, "OK", {}, "v:=1\r\ns:=AB12-34\r\n");
        }
        if (StartsWith(r.target, "/-wvhttp-01-/close.cgi")) return HttpReply(200, "OK", {}, "");
        return PushReply({jpeg});
    }));
    // Still pictures every 3 s: the stop falls into the wait (the first picture has been
    // delivered and the thread had time to reach its wait, even on a loaded machine).
    StartSession(19, server, false, 3, 1);
    ASSERT_TRUE(WaitFrames(1));
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    WaitUntil([&] { return std::chrono::steady_clock::now() > settle; });
    ASSERT_EQ(log.All().size(), 2u);  // still in the wait: no second picture asked yet
    camera->CurrentAcquisitionThread()->RequestStop(false);
    ASSERT_TRUE(WaitUntil([&] {
        const auto all = log.All();
        return !all.empty() && StartsWith(all.back().target, "/-wvhttp-01-/close.cgi");
    }));
    camera->Stop();
    EXPECT_EQ(host.frames[0], ToBytes(jpeg));
    const auto requests = log.All();
    ASSERT_EQ(requests.size(), 3u);
    ASSERT_TRUE(StartsWith(requests[0].target, "/-wvhttp-01-/open.cgi?seq=0."));
    ASSERT_TRUE(StartsWith(requests[1].target, "/video.mjpg?connection_id=AB12-34&seq=0."));
    EXPECT_TRUE(StartsWith(requests[2].target, "/-wvhttp-01-/close.cgi?s=AB12-34&seq=0."));
}

// A camera that gives no session (no cookie, no identifier, an identifier with a space) or
// fails every request is asked again only after the attempt's pause, never in a tight loop.
TEST_F(SessionDriversTest, NoSessionIsNotAskedForInATightLoop) {
    struct Case {
        const char* name;
        int type;
        std::string reply;
    };
    const Case cases[] = {
        {"15 without a cookie", 15, HttpReply(200, "OK", {"Set-Cookie: SID=abc"}, "x")},
        {"15 failing", 15, HttpReply(500, "Internal Server Error", {}, "")},
        {"16 failing", 16, HttpReply(500, "Internal Server Error", {}, "")},
        {"17 failing", 17, HttpReply(500, "Internal Server Error", {}, "")},
        {"19 without an identifier", 19, HttpReply(200, "OK", {}, "v:=1\n")},
        {"19 with a space in the identifier", 19, HttpReply(200, "OK", {}, "s:=AB CD\n")},
        {"19 failing", 19, HttpReply(500, "Internal Server Error", {}, "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RequestLog log;
        FakeServer server(AnswerEach([&](const HttpRequest& r) {
            log.Add(r);
            return c.reply;
        }));
        StartSession(c.type, server);
        ASSERT_TRUE(WaitUntil([&] { return log.Count() >= 2; }));
        ServeFor(300ms);
        camera->Stop();
        // The pause here is 5 x 20 ms: a few requests, not hundreds.
        EXPECT_LT(log.Count(), 20u);
        for (const auto& r : log.All()) {
            EXPECT_EQ(r.target.find(' '), std::string::npos);
            EXPECT_FALSE(StartsWith(r.target, "/video.mjpg"));
        }
        camera.reset();
    }
}

}  // namespace
}  // namespace vdl::engine
