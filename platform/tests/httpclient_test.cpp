/*
 * Runs the HTTP client against scripted servers on the loopback address and checks both ends: the
 * bytes the server received, and the events, body and error the caller saw. Get and Post block
 * while they keep the worker loop turning, so the event log is complete when they return and can
 * be compared at once. Failures come as exceptions, which FailureOf turns into a message and a
 * kind. Handlers capture the tests' own variables, so those must last as long as the request. One
 * test near the end fetches a file from Python's own server instead.
 */
#include "platform/net/httpclient.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/thread/posixpollbackend.h"
#include "platform/thread/workerloop.h"
#include "platform/thread/workertimer.h"
#include "testing/fakecamera.h"
#include "testing/fakeserver.h"
#include "testing/peerprocess.h"

namespace {

using namespace std::chrono_literals;
using vdl::platform::HttpAuthScheme;
using vdl::platform::HttpClient;
using vdl::platform::HttpError;
using vdl::platform::VdlError;
using vdl::platform::WorkerLoop;
using vdl::platform::WorkerTimer;
using vdl::testing::FakeAuth;
using vdl::testing::FakeConnection;
using vdl::testing::FakeServer;
using vdl::testing::HttpReply;
using vdl::testing::HttpRequest;
using vdl::testing::MjpegStream;
using vdl::testing::PushOptions;
using vdl::testing::ReadHttpRequest;

// Answers one request with a fixed reply and closes.
FakeServer::Script ReplyOnce(std::string reply) {
    // The script owns the reply, since it runs after this function has returned. If no request can
    // be read nothing is sent, but the connection is closed either way, so the client is not left
    // waiting.
    return [reply = std::move(reply)](FakeConnection& conn) {
        if (ReadHttpRequest(conn)) conn.Send(reply);
        conn.Close();
    };
}

// Everything the client told its caller, in order.
struct EventLog {
    std::vector<std::string> events;
    std::string body;
    std::vector<std::string> chunks;

    // The handlers hold this log's address, so it must neither move nor go away while a request
    // runs. A test that later assigns its own OnTransfer replaces the one set here, and body then
    // stays empty.
    void Attach(HttpClient& http) {
        http.OnConnected = [this] { events.push_back("connected"); };
        http.OnHeader = [this](const std::string& n, const std::string& v) {
            // No other event contains '=', which lets the login test pick the headers out of the
            // log by that character.
            events.push_back(n + "=" + v);
        };
        http.OnTransfer = [this](std::string_view chunk) {
            // Pieces in a row count as one event, because how the body is split depends on the
            // network. "JPEG" followed by "DATA" logs a single "transfer", while body becomes
            // "JPEGDATA".
            if (events.empty() || events.back() != "transfer") events.push_back("transfer");
            body.append(chunk);
            chunks.emplace_back(chunk);
        };
        http.OnEndTransfer = [this] { events.push_back("end"); };
        http.OnDisconnected = [this] { events.push_back("disconnected"); };
    }
};

// The message of the HttpError that fn throws; the kind goes to *kind.
std::string FailureOf(const std::function<void()>& fn, HttpError::Kind* kind = nullptr) {
    // Other exception types pass through and fail the test. When fn returns normally *kind is left
    // untouched, so callers initialise it.
    try {
        fn();
    } catch (const HttpError& e) {
        if (kind) *kind = e.GetKind();
        return e.what();
    }
    return "(no error)";
}

class HttpClientTest : public ::testing::Test {
  protected:
    // The loop is declared before the client built on it. Members are destroyed in reverse order,
    // so the client goes first.
    WorkerLoop loop_;
    HttpClient http_{loop_};
    EventLog log_;
    void SetUp() override { log_.Attach(http_); }
};

// ---- Request bytes ------------------------------------------------------------------------

struct GoldenCase {
    const char* name;
    std::function<void(HttpClient&)> setup;
    // False sends a GET, and body is then ignored.
    bool post;
    std::string body;
    // The request with "{host}" for "127.0.0.1:<port>".
    std::string expected;
};

TEST_F(HttpClientTest, SendsExactlyTheRequestAskedFor) {
    const std::string big(3000, 'x');
    const std::vector<GoldenCase> cases = {
        {"bare GET: only Host, not even curl's Accept",
         [](HttpClient&) {},
         false,
         {},
         "GET /snap.jpg HTTP/1.1\r\nHost: {host}\r\n\r\n"},
        {"as the push driver prepares it",
         [](HttpClient& h) {
             // The lines are set in a different order from the one they go out in: the expected
             // request has User-Agent, Referer and Accept first, then these lines in the order
             // given.
             h.SetOtherHeaders("Pragma: no-cache\r\nConnection: Keep-Alive");
             h.SetReferer("http://camera.example/index.html");
             h.SetAccept("*/*");
             h.Config("UserAgent=Mozilla/4.0 (compatible; MSIE 5.0; Win32)");
         },
         false,
         {},
         "GET /snap.jpg HTTP/1.1\r\nHost: {host}\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 5.0; "
         "Win32)\r\n"
         "Referer: http://camera.example/index.html\r\nAccept: */*\r\nPragma: no-cache\r\n"
         "Connection: Keep-Alive\r\n\r\n"},
        {"Basic login goes with the first request; stray line breaks and empty lines dropped",
         [](HttpClient& h) {
             h.SetUser("admin");
             h.SetPassword("secret");
             // The bare \n after X-Empty must end a line just as \r\n does, and go out as \r\n.
             // curl takes a "Name:" line with nothing after it as an order to leave that header
             // out, so X-Empty would be lost if it were handed over unchanged.
             h.SetOtherHeaders("\r\nPragma: no-cache\r\n\r\nX-Empty:\nX-Two: 2\r\n");
         },
         false,
         {},
         "GET /snap.jpg HTTP/1.1\r\nHost: {host}\r\nAuthorization: Basic YWRtaW46c2VjcmV0\r\n"
         "Pragma: no-cache\r\nX-Empty:\r\nX-Two: 2\r\n\r\n"},
        {"POST with an empty body",
         [](HttpClient& h) { h.SetOtherHeaders("Pragma: no-cache\r\nConnection: Keep-Alive"); },
         true,
         {},
         "POST /snap.jpg HTTP/1.1\r\nHost: {host}\r\nPragma: no-cache\r\nConnection: Keep-Alive\r\n"
         "Content-Length: 0\r\n\r\n"},
        {"POST with a large body: no Expect, no form Content-Type", [](HttpClient&) {}, true, big,
         "POST /snap.jpg HTTP/1.1\r\nHost: {host}\r\nContent-Length: 3000\r\n\r\n" + big},
        {"POST keeps a Content-Type the caller gives",
         [](HttpClient& h) { h.SetOtherHeaders("Content-Type: text/xml"); }, true, "<a/>",
         "POST /snap.jpg HTTP/1.1\r\nHost: {host}\r\nContent-Type: text/xml\r\nContent-Length: "
         "4\r\n\r\n<a/>"},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own server and client, so no setting carries over from the case
        // before.
        FakeServer server(ReplyOnce(HttpReply(200, "OK", {}, "ok")));
        HttpClient http(loop_);
        c.setup(http);
        if (c.post)
            http.Post(server.Url("/snap.jpg"), c.body);
        else
            http.Get(server.Url("/snap.jpg"));
        // The port is known only once the server exists, so it is filled in here. With port 40123
        // the six characters "{host}" become the loopback address followed by ":40123".
        std::string expected = c.expected;
        expected.replace(expected.find("{host}"), 6, "127.0.0.1:" + std::to_string(server.Port()));
        // The script runs alongside the test and may finish after the request returns. Its
        // received bytes are compared only once it is done.
        ASSERT_TRUE(server.WaitForFinishedScripts(1));
        EXPECT_EQ(server.Received(0), expected);
    }
}

// A proxy gets the whole address in the request line, while Host names the camera and not the
// proxy. Names under .invalid are reserved never to resolve, so this passes only if the client
// leaves the lookup to the proxy.
TEST_F(HttpClientTest, ProxyGetsTheAbsoluteAddressAndTheCallersAuthorizationLine) {
    FakeServer proxy(ReplyOnce(HttpReply(200, "OK", {}, "via proxy")));
    // What the drivers do: ask the client for the proxy user's value, then forget the user.
    http_.SetOtherHeaders("Connection: keep-alive");
    http_.SetProxyServer("127.0.0.1");
    http_.SetProxyPort(proxy.Port());
    http_.SetUser("proxyuser");
    http_.SetPassword("proxypw");
    const std::string value = http_.Config("Authorization");
    EXPECT_EQ(value, "Basic cHJveHl1c2VyOnByb3h5cHc=");
    // SetOtherHeaders replaces the earlier lines, so they are read back and joined to the new one.
    // Otherwise the Connection line would be lost.
    http_.SetOtherHeaders(http_.OtherHeaders() + "\r\nProxy-Authorization: " + value);
    // A user still set here would add an Authorization line of its own, meant for the camera but
    // carrying the proxy's login.
    http_.SetUser("");
    http_.SetPassword("");
    http_.SetAccept("*/*");
    http_.Get("http://camera.invalid:8080/video.mjpg");
    EXPECT_EQ(log_.body, "via proxy");
    ASSERT_TRUE(proxy.WaitForFinishedScripts(1));
    EXPECT_EQ(proxy.Received(0),
              "GET http://camera.invalid:8080/video.mjpg HTTP/1.1\r\nHost: camera.invalid:8080\r\n"
              "Accept: */*\r\nConnection: keep-alive\r\nProxy-Authorization: Basic "
              "cHJveHl1c2VyOnByb3h5cHc=\r\n\r\n");
}

TEST_F(HttpClientTest, ConfigSettingsAndAuthorizationValue) {
    // "Name=value" stores a setting and returns an empty string; a name alone reads it back, in
    // upper or lower case.
    EXPECT_EQ(http_.Config("UserAgent=Custom/1.0"), "");
    EXPECT_EQ(http_.UserAgent(), "Custom/1.0");
    EXPECT_EQ(http_.Config("useragent"), "Custom/1.0");
    EXPECT_EQ(http_.Config("Authorization"), "") << "no user, no value";
    // In UTF-8 the é is two bytes, and both go into the Base64 text unconverted. The colon in the
    // password does no harm, because the first colon ends the user name.
    http_.SetUser("usér");  // bytes as given
    http_.SetPassword("p:w");
    EXPECT_EQ(http_.Config("Authorization"), "Basic dXPDqXI6cDp3");
    http_.SetAuthScheme(HttpAuthScheme::kDigest);
    EXPECT_EQ(http_.Config("Authorization"), "") << "Digest needs the server's challenge";
    EXPECT_THROW(http_.Config("NoSuchSetting=1"), VdlError);
    // The scheme was set to Digest above, so the check for kBasic shows that Reset restores the
    // scheme as well as clearing the texts.
    http_.Reset();
    EXPECT_EQ(http_.UserAgent(), "");
    EXPECT_EQ(http_.User(), "");
    EXPECT_EQ(http_.AuthScheme(), HttpAuthScheme::kBasic);
}

// ---- Replies and events -------------------------------------------------------------------

TEST_F(HttpClientTest, DeliversTheReplyThroughTheEventsInOrder) {
    // The line " b" starts with a space, so it continues the header before it; the two are joined
    // as "a b". HttpReply adds the Content-Length, 8 for "JPEGDATA".
    FakeServer server(ReplyOnce(
        HttpReply(200, "OK", {"Content-Type: image/jpeg", "X-Folded: a", " b"}, "JPEGDATA")));
    http_.Get(server.Url("/a"));
    // "end" marks a reply that came whole and "disconnected" the close after it. The interrupt
    // test below sees the second without the first.
    const std::vector<std::string> expected = {"connected",    "Content-Type=image/jpeg",
                                               "X-Folded=a b", "Content-Length=8",
                                               "transfer",     "end",
                                               "disconnected"};
    EXPECT_EQ(log_.events, expected);
    EXPECT_EQ(log_.body, "JPEGDATA");
}

TEST_F(HttpClientTest, PiecesSplitAtEveryByteArriveWholeAndInOrder) {
    MjpegStream stream;
    // A \x escape takes in every hex digit that follows it, so the text after \xE0 must not begin
    // with a digit or a letter from a to f. "one" and "two" are fine, "bad" would not be.
    stream.pictures = {"\xFF\xD8\xFF\xE0one\xFF\xD9", "\xFF\xD8\xFF\xE0two\xFF\xD9"};
    FakeServer server(MjpegPushScript(stream, PushOptions{.piece = 1}));
    http_.Get(server.Url("/video.mjpg"));
    // The multipart body is handed on raw, with its boundaries and part headers. Splitting it into
    // pictures is left to the caller.
    EXPECT_EQ(log_.body, stream.Body());
    EXPECT_EQ(log_.events.back(), "disconnected");
}

TEST_F(HttpClientTest, APushCameraDyingMidPictureFailsAfterDeliveringWhatCame) {
    MjpegStream stream;
    stream.pictures = {vdl::testing::TestJpeg(1), vdl::testing::TestJpeg(2),
                       vdl::testing::TestJpeg(3), vdl::testing::TestJpeg(4)};
    // The reset falls 100 bytes into the third part. If the first two parts were 900 and 950
    // bytes, the connection would break after 1950 bytes of body.
    const std::size_t cut =
        stream.Part(stream.pictures[0]).size() + stream.Part(stream.pictures[1]).size() + 100;
    FakeServer server(
        MjpegPushScript(stream, PushOptions{.parts_per_send = 2, .reset_after = cut}));
    HttpError::Kind kind{};
    const std::string message = FailureOf([&] { http_.Get(server.Url("/video.mjpg")); }, &kind);
    EXPECT_EQ(kind, HttpError::Kind::kTransport) << message;
    // Everything that came before the reset must reach the handler before Get throws, including
    // the unfinished third part.
    EXPECT_EQ(log_.body, stream.Body().substr(0, cut));
    EXPECT_EQ(log_.events.back(), "disconnected");
}

TEST_F(HttpClientTest, LargeBodyWithASlowConsumerArrivesInOrder) {
    // More than the client holds for its events, so curl is paused and resumed; the handler
    // pumps the loop itself (as a pacing wait does) and must not see pieces out of order.
    std::string body(3 << 20, '\0');
    // i * 7 alone repeats every 256 bytes and would hide swapped blocks. Adding i / 65536 shifts
    // each 64 KiB block by one: byte 0 is 0, but byte 65536 is 1.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + i / 65536);
    FakeServer server(ReplyOnce(HttpReply(200, "OK", {}, body)));
    std::string got;
    int nested = 0;
    http_.OnTransfer = [&](std::string_view chunk) {
        got.append(chunk);
        // The wait runs on every sixteenth piece, and more of the reply can arrive while this call
        // is still on the stack.
        if (++nested % 16 == 0) loop_.WaitPumping(2ms);
    };
    http_.Get(server.Url("/big"));
    EXPECT_EQ(got.size(), body.size());
    // A plain comparison, since EXPECT_EQ would print both 3 MiB strings on failure.
    EXPECT_TRUE(got == body);
}

struct StatusCase {
    std::string reply;
    std::string message;
};

TEST_F(HttpClientTest, StatusOf300OrMoreFailsWithCodeAndReasonAndDeliversNoBody) {
    // The message must match in full. A reply without a reason gives the bare "503" with no space
    // after it, and the control character \x01 is dropped from the last reason while its UTF-8
    // letters stay.
    const std::vector<StatusCase> cases = {
        {HttpReply(404, "Not Found", {}, "<html>missing</html>"), "404 Not Found"},
        {HttpReply(500, "Internal Server Error", {}, "oops"), "500 Internal Server Error"},
        {HttpReply(302, "Found", {"Location: http://127.0.0.1:1/elsewhere"}, ""), "302 Found"},
        {HttpReply(301, "Moved Permanently", {"Location: /x"}, "moved"), "301 Moved Permanently"},
        {"HTTP/1.1 503\r\nContent-Length: 0\r\n\r\n", "503"},
        {HttpReply(403, "Ei p\xC3\xA4\xC3\xA4sy\x01", {}, "x"), "403 Ei p\xC3\xA4\xC3\xA4sy"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.message);
        FakeServer server(ReplyOnce(c.reply));
        EventLog log;
        HttpClient http(loop_);
        log.Attach(http);
        HttpError::Kind kind{};
        EXPECT_EQ(FailureOf([&] { http.Get(server.Url("/x")); }, &kind), c.message);
        EXPECT_EQ(kind, HttpError::Kind::kStatus)
            << "a redirect status is a failure, not an interruption";
        EXPECT_EQ(log.body, "");
        // This catches the relative redirect, which would come back to the same server. Following
        // the absolute one leads to another port and would change the message checked above.
        EXPECT_EQ(server.ConnectionCount(), 1u) << "no redirect followed";
    }
}

TEST_F(HttpClientTest, BasicAndDigestAgainstTheCamera) {
    struct AuthCase {
        const char* name;
        // What the camera demands; scheme, user and password are what the client is set to. The
        // last case lets the two schemes differ.
        FakeAuth auth;
        HttpAuthScheme scheme;
        std::string user, password;
        std::string failure;  // empty: the picture arrives
    };
    const std::string picture = vdl::testing::TestJpeg(3);
    const std::vector<AuthCase> cases = {
        {"basic", FakeAuth::Basic("admin", "pw"), HttpAuthScheme::kBasic, "admin", "pw", ""},
        {"digest", FakeAuth::Digest("admin", "pw"), HttpAuthScheme::kDigest, "admin", "pw", ""},
        {"basic, wrong password", FakeAuth::Basic("admin", "pw"), HttpAuthScheme::kBasic, "admin",
         "bad", "401 Unauthorized"},
        {"digest, wrong password", FakeAuth::Digest("admin", "pw"), HttpAuthScheme::kDigest,
         "admin", "bad", "401 Unauthorized"},
        {"no credentials", FakeAuth::Basic("admin", "pw"), HttpAuthScheme::kBasic, "", "",
         "401 Unauthorized"},
        {"no credentials, digest camera", FakeAuth::Digest("admin", "pw"), HttpAuthScheme::kBasic,
         "", "", "401 Unauthorized"},
    };
    for (const AuthCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server(vdl::testing::StillPictureScript(picture, c.auth));
        EventLog log;
        HttpClient http(loop_);
        log.Attach(http);
        http.SetUser(c.user);
        http.SetPassword(c.password);
        // Digest cannot be answered up front: the client first needs the 401 with its challenge,
        // then repeats the request with a response computed from it. Both exchanges happen inside
        // one Get.
        http.SetAuthScheme(c.scheme);
        if (c.failure.empty()) {
            http.Get(server.Url("/snapshot.jpg"));
            EXPECT_EQ(log.body, picture);
            // Only the final reply's headers: the challenge's Content-Length would mislead a
            // driver that completes pictures at Content-Length.
            const std::vector<std::string> expected = {
                "Content-Type=image/jpeg", "Content-Length=" + std::to_string(picture.size())};
            std::vector<std::string> headers;
            for (const std::string& e : log.events)
                if (e.find('=') != std::string::npos) headers.push_back(e);
            EXPECT_EQ(headers, expected);
        } else {
            EXPECT_EQ(FailureOf([&] { http.Get(server.Url("/snapshot.jpg")); }), c.failure);
            EXPECT_EQ(log.body, "");
        }
    }
}

// ---- Interruptions and failures -----------------------------------------------------------

TEST_F(HttpClientTest, InterruptFromInsideTransferFailsWith301) {
    MjpegStream stream;
    stream.pictures = {vdl::testing::TestJpeg(1), vdl::testing::TestJpeg(2),
                       vdl::testing::TestJpeg(3)};
    FakeServer server(MjpegPushScript(stream, PushOptions{.stall = true}));
    int transfers = 0;
    http_.OnTransfer = [&](std::string_view) {
        ++transfers;
        http_.Interrupt();
        http_.Interrupt();  // twice, as the drivers may; harmless
    };
    HttpError::Kind kind{};
    const std::string message = FailureOf([&] { http_.Get(server.Url("/video.mjpg")); }, &kind);
    // An interruption's message starts with 301, just as a server's own "301 Moved Permanently"
    // does in the status test. Only the kind tells them apart, so it is checked as well.
    EXPECT_EQ(message.substr(0, 3), "301") << message;
    EXPECT_EQ(kind, HttpError::Kind::kInterrupted);
    EXPECT_EQ(transfers, 1) << "nothing of the reply after the interrupt";
    EXPECT_EQ(log_.events.back(), "disconnected");
    EXPECT_EQ(std::count(log_.events.begin(), log_.events.end(), "end"), 0);
    EXPECT_FALSE(http_.Busy());
    // The client is usable again at once.
    FakeServer again(ReplyOnce(HttpReply(200, "OK", {}, "next")));
    // The old handler would interrupt this request too. The request must also succeed with no
    // handler set.
    http_.OnTransfer = nullptr;
    EXPECT_NO_THROW(http_.Get(again.Url("/")));
}

TEST_F(HttpClientTest, TimersFireDuringAStalledRequestAndCanInterruptIt) {
    // The camera sends its head and then nothing: only the thread's own timer ends this.
    FakeServer server([](FakeConnection& conn) {
        if (!ReadHttpRequest(conn)) return;
        conn.Send("HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=b\r\n\r\n");
        // Holds the connection open until the client closes it. The 30 s only limit a run in which
        // it never does.
        conn.WaitForPeerClose(30s);
    });
    // The timer sits on the loop that Get runs, so it ticks only if Get keeps that loop turning
    // while it waits. At 20 ms a tick, the interrupt comes after about 60 ms.
    WorkerTimer watchdog(loop_);
    watchdog.SetInterval(20);
    int ticks = 0;
    watchdog.OnTimer = [&] {
        if (++ticks == 3) {
            // Stopped before the interrupt, so that no fourth tick can spoil the exact count
            // checked below.
            watchdog.SetEnabled(false);
            http_.Interrupt();
        }
    };
    const std::string message = FailureOf([&] { http_.Get(server.Url("/video.mjpg")); });
    EXPECT_EQ(message.substr(0, 3), "301") << message;
    EXPECT_EQ(ticks, 3);
    // The header was reported although no body ever followed it.
    EXPECT_NE(std::find(log_.events.begin(), log_.events.end(),
                        "Content-Type=multipart/x-mixed-replace; boundary=b"),
              log_.events.end());
    EXPECT_TRUE(server.WaitForFinishedScripts(1)) << "the connection was closed";
}

TEST_F(HttpClientTest, TransportFailuresAreCleanErrorsNotInterruptions) {
    struct FailCase {
        const char* name;
        FakeServer::Script script;
        // Only the start of the message is compared; the text after it is left open.
        std::string prefix;
    };
    const std::vector<FailCase> cases = {
        {"reset in the middle of the reply",
         [](FakeConnection& conn) {
             if (!ReadHttpRequest(conn)) return;
             conn.Send("HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n" + std::string(500, 'j'));
             // A reset can discard data the other end has not read yet. The pause gives the client
             // time to take in the head and the 500 bytes, so that the failure falls in the middle
             // of the reply.
             conn.Pause(50ms);
             conn.Reset();
         },
         "HTTP-virhe: "},
        {"closed before all of Content-Length",
         ReplyOnce("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"), "HTTP-virhe: "},
        {"closed without a reply", [](FakeConnection& conn) { ReadHttpRequest(conn); },
         "HTTP-virhe: "},
        {"garbage Content-Length",
         ReplyOnce("HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\nhello"), "HTTP-virhe: "},
        {"not HTTP at all", ReplyOnce("SSH-2.0-OpenSSH\r\n\r\n"), "HTTP-virhe: "},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServer server(c.script);
        EventLog log;
        HttpClient http(loop_);
        log.Attach(http);
        HttpError::Kind kind{};
        const std::string message = FailureOf([&] { http.Get(server.Url("/x")); }, &kind);
        EXPECT_EQ(message.substr(0, c.prefix.size()), c.prefix) << message;
        EXPECT_EQ(kind, HttpError::Kind::kTransport);
        // An "end" here would tell the caller that a cut-off body was complete.
        EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "end"), 0);
    }
}

TEST_F(HttpClientTest, RefusedConnectionAndBadAddress) {
    int port = 0;
    {
        // Created only to obtain a port and destroyed at the end of the block, so nothing listens
        // there when the client connects. Its null script is never run, as no connection is made
        // to it.
        FakeServer gone(nullptr);
        port = gone.Port();
    }
    // substr counts bytes, and the ä takes two in UTF-8: this prefix is 18 bytes long, not 17. The
    // plain ASCII text below is 19 either way.
    EXPECT_EQ(FailureOf([&] {
                  http_.Get("http://127.0.0.1:" + std::to_string(port) + "/");
              }).substr(0, std::string("Yhteyttä ei saatu").size()),
              "Yhteyttä ei saatu");
    EXPECT_TRUE(log_.events.empty()) << "no connected, no disconnected";
    // curl itself can read file: addresses, so the client has to rule them out.
    EXPECT_EQ(FailureOf([&] { http_.Get("file:///etc/passwd"); }).substr(0, 19),
              "Virheellinen osoite");
    // Get without an argument uses the address from SetUrl, and an empty one must fail as an
    // HttpError.
    http_.SetUrl("");
    EXPECT_THROW(http_.Get(), HttpError);
}

TEST_F(HttpClientTest, ARequestInsideItsOwnEventIsRefused) {
    FakeServer server(ReplyOnce(HttpReply(200, "OK", {}, "x")));
    bool refused = false;
    http_.OnTransfer = [&](std::string_view) {
        // A nested request that was tried and failed would throw HttpError, which is caught first
        // and does not count. Only a VdlError of another type shows that the client refused to
        // start it. The exception stays inside the handler, so the outer request can finish
        // normally.
        try {
            http_.Get(server.Url("/again"));
        } catch (const HttpError&) {
        } catch (const VdlError&) {
            refused = true;
        }
    };
    http_.Get(server.Url("/"));
    EXPECT_TRUE(refused);
}

TEST_F(HttpClientTest, ATerminatedThreadsRequestEndsAfterItsGrace) {
    FakeServer server([](FakeConnection& conn) {
        if (ReadHttpRequest(conn)) conn.WaitForPeerClose(30s);
    });
    // The flag is already set when the request starts and the server never answers, so the 100 ms
    // grace is what ends Get, as an interruption. The loop is given the flag's address, so the
    // flag is declared first and outlives it.
    std::atomic<bool> terminated{true};
    WorkerLoop loop;
    loop.SetStopFlag(&terminated);
    HttpClient http(loop);
    http.SetTerminateGrace(100ms);
    const std::string message = FailureOf([&] { http.Get(server.Url("/")); });
    EXPECT_EQ(message.substr(0, 3), "301") << message;
}

TEST(HttpClientLoopTest, NeedsALoopThatWaitsThroughCurl) {
    // The other tests build their loops without naming a backend, and the client accepts those.
    // With the poll backend its constructor must throw.
    WorkerLoop plain(vdl::platform::SystemClock(),
                     std::make_unique<vdl::platform::PosixPollBackend>());
    // The braces matter: HttpClient(plain) as a statement would declare a new variable named plain
    // instead of building a client on the loop.
    EXPECT_THROW(HttpClient{plain}, VdlError);
}

// ---- A real server ------------------------------------------------------------------------

TEST(HttpClientRealPeerTest, GetsAFileFromPythonsHttpServer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string picture = vdl::testing::TestJpeg(5, 64, 48);
    QFile file(dir.filePath("pic.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(picture.data(), static_cast<qint64>(picture.size()));
    // QFile buffers its writes, so the file must be closed before the server reads it.
    file.close();

    // Port 0 lets the system choose a free port, which Python prints in its banner. With -u the
    // banner is not held back in a buffer when the output is no terminal.
    vdl::testing::PeerProcess python(
        "/usr/bin/python3",
        {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", dir.path().toStdString()},
        {.output = vdl::testing::PeerOutput::kMerged});
    if (!python.Started()) GTEST_SKIP() << "/usr/bin/python3 is not available";
    // "Serving HTTP on 127.0.0.1 port 12345 (http://127.0.0.1:12345/) ..."
    ASSERT_TRUE(python.WaitForOutput(")", std::chrono::seconds(10))) << python.Printed();
    // The awaited ")" comes after the port number, so the number cannot be cut short here.
    const std::string banner = python.Printed();
    ASSERT_NE(banner.find(" port "), std::string::npos) << banner;
    // " port " is six characters, so the text passed on starts at the first digit, and stoi stops
    // at the space: "12345 (http" gives 12345.
    const int port = std::stoi(banner.substr(banner.find(" port ") + 6));

    WorkerLoop loop;
    HttpClient http(loop);
    std::string body;
    std::string length;
    http.OnTransfer = [&](std::string_view c) { body.append(c); };
    http.OnHeader = [&](const std::string& n, const std::string& v) {
        if (n == "Content-Length") length = v;
    };
    http.SetAccept("*/*");
    http.Get("http://127.0.0.1:" + std::to_string(port) + "/pic.jpg");
    EXPECT_EQ(body, picture);
    EXPECT_EQ(length, std::to_string(picture.size()));
    // The same client is used for a second request. The reason is passed on as Python's server
    // words it, "File not found", not replaced by the usual "Not Found".
    EXPECT_EQ(
        FailureOf([&] { http.Get("http://127.0.0.1:" + std::to_string(port) + "/missing.jpg"); }),
        "404 File not found");
}

}  // namespace
