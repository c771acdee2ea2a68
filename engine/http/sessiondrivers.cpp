/*
 * Drives the camera types that need a session before they give pictures. A driver first logs in or
 * asks for a cookie or identifier, which header handlers or reply parsers store on the host or its
 * camera, and then builds the picture request from that stored value. Pictures come either from
 * the shared session loop or from one push stream. Each driver reports whether to run again or to
 * pause, and RunSessionType acts on that, clearing the session values of types 15 to 19 around
 * every run.
 */
#include "engine/http/sessiondrivers.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "engine/http/picturedrivers.h"
#include "engine/http/pushframecutter.h"
#include "engine/http/pushstream.h"
#include "engine/http/requestfailure.h"
#include "engine/http/requestsetup.h"
#include "engine/http/sessionloop.h"
#include "engine/http/sessionparsers.h"
#include "engine/helpers/httptime.h"
#include "engine/camera/twebcam.h"
#include "platform/cp1252.h"
#include "platform/net/httpclient.h"

namespace vdl::engine::http {

namespace {

using vdl::platform::HttpClient;

constexpr std::string_view kKeepAlive = "Connection: keep-alive";
constexpr std::string_view kFormHeader = "Content-type: application/x-www-form-urlencoded";
// The watchdog only interrupts the connection's own client: the login request ends itself
// when a camera keeps it waiting as long as the watchdog would.
constexpr std::chrono::milliseconds kLoginTimeout{25000};
// The close request goes out from a thread already told to end; it gets this long to reach
// the camera before the thread gives up on it.
constexpr std::chrono::milliseconds kCloseGrace{1000};

// Two separate reasons to end: the thread is terminating, or the camera itself is no longer
// running.
bool Stopped(DriverHost& host) {
    return host.Terminated() || !host.Camera().Running;
}

std::string CameraBase(DriverHost& host) {
    return "http://" + host.Settings().Address();
}

// Step 7 of the preparation alone: the camera's login, the scheme left as it is.
void ApplyCameraLogin(DriverHost& host) {
    auto& http = host.Http();
    if (host.Settings().UseLogin()) {
        http.SetUser(host.Settings().LoginUser());
        http.SetPassword(host.Settings().LoginPassword());
    } else {
        http.SetUser("");
        http.SetPassword("");
    }
}

// A session request: GET the address with its reply read by `on_transfer`. False when it
// failed; the camera is then marked as having no connection (unless stopping).
bool SessionRequest(DriverHost& host) {
    // The result travels through the handlers bound beforehand, not through the return value. True
    // only means the request ended without an exception; the cookie or identifier may still be
    // empty.
    host.EnableWatchdog(true);
    try {
        host.Http().Get();
    } catch (const std::exception&) {
        host.EnableWatchdog(false);
        if (!host.Terminated()) host.SetConnectionLost(true);
        return false;
    }
    host.EnableWatchdog(false);
    return true;
}

// Binds a reply parser that writes the camera's SessionId.
void BindIdentifierParser(DriverHost& host, ReplyScanner::Parser parser) {
    // The scanner lives in a shared pointer because a std::function can be copied: all copies then
    // feed the same scanner, which has to see the chunks of a reply in sequence. It is freed when
    // the handler is replaced or cleared.
    auto scanner = std::make_shared<ReplyScanner>(parser);
    host.Http().OnTransfer = [&host, scanner](std::string_view chunk) {
        // A chunk that yields no identifier leaves the SessionId as it was.
        if (auto id = scanner->Feed(chunk)) host.Camera().SetSessionId(std::move(*id));
    };
}

void LoginCookieHeader(DriverHost& host, const std::string& name, const std::string& value) {
    // Called for each header of the login reply; headers that give no cookie line leave the stored
    // one alone.
    if (auto line = LoginCookieLine(name, value)) host.LoginCookie() = std::move(*line);
}

void SessionCookieHeader(DriverHost& host, const std::string& name, const std::string& value) {
    if (auto line = SessionCookieLine(name, value)) host.Camera().SetSessionCookie(*line);
}

// Only a failed loop asks for the pause. A stop also comes back as kAgain, and the caller's loop
// then ends because it tests Stopped before the next run.
SessionRun AfterLoop(SessionLoopEnd end) {
    return end == SessionLoopEnd::kFailed ? SessionRun::kPause : SessionRun::kAgain;
}

}  // namespace

// Gives the next request a client without leftovers. Clearing the handlers matters because some
// refer to locals of a driver, such as its cutter, that are gone once the driver has returned.
void ResetHttp(DriverHost& host) {
    auto& http = host.Http();
    // Read before Reset and written back after it, so the grace period carries over to the fresh
    // settings.
    const auto grace = http.TerminateGrace();
    http.Reset();
    http.SetTerminateGrace(grace);
    http.OnHeader = nullptr;
    http.OnConnected = nullptr;
    http.OnDisconnected = nullptr;
    http.OnEndTransfer = nullptr;
    http.OnTransfer = nullptr;
}

// Hands the picture on from inside the transfer as soon as the announced number of bytes is there.
// With 20000 announced and chunks of 8192 bytes, the third chunk brings the total to 24576 and
// completes it.
void ContentTransfer(DriverHost& host, std::string_view chunk) {
    host.MarkAlive();
    host.EnableWatchdog(false);
    host.SetConnectionLost(false);
    auto& http = host.Http();
    if (host.Terminated()) {
        http.Interrupt();
        return;
    }
    host.Camera().Status = kStatusReceiving;
    if (!host.Camera().Running) http.Interrupt();
    auto& frame = host.FrameStream();
    frame.insert(frame.end(), chunk.begin(), chunk.end());
    host.EnableWatchdog(true);
    // A negative length is raised to 0 first; cast directly to size_t it would become a huge
    // number that no frame could reach.
    const auto expected =
        static_cast<std::size_t>(std::max<std::int32_t>(0, host.ExpectedLength()));
    if (frame.size() >= expected) {
        if (host.Terminated()) {
            http.Interrupt();
            return;
        }
        try {
            host.AnalyseJpegFrame();
        } catch (...) {
        }
        frame.clear();
        // The picture is complete, so the request is ended here without waiting for the camera to
        // close the reply.
        http.Interrupt();
        host.EnableWatchdog(true);
    }
    // After a completed picture the frame is empty, so this can only catch one that is still
    // growing.
    if (frame.size() > kMaxFrameBytes) {
        frame.clear();
        http.Interrupt();
    }
}

// Logs in by posting a form, then asks for still pictures with the cookie from that reply. The
// inner block ends the login client's life before the first picture request.
SessionRun FetchLoginSession(DriverHost& host) {
    {
        // A client of its own leaves the host's client and its handlers untouched by the login.
        HttpClient login(host.ThreadLoop());
        login.SetTerminateGrace(host.Http().TerminateGrace());
        login.SetTimeout(kLoginTimeout);
        login.SetOtherHeaders(std::string(kFormHeader));
        login.OnHeader = [&host](const std::string& name, const std::string& value) {
            LoginCookieHeader(host, name, value);
        };
        // User and password are converted from UTF-8 to code page 1252 before the form body is
        // built from them.
        const std::string body =
            LoginFormBody(vdl::platform::Utf8ToCp1252(host.Settings().LoginUser()),
                          vdl::platform::Utf8ToCp1252(host.Settings().LoginPassword()));
        try {
            login.Post(CameraBase(host) + "/content/login.php", body);
        } catch (...) {
            // A camera that refuses the login still gets its picture requests.
        }
    }
    RequestShape shape;
    std::string headers = "Pragma: no-cache\r\n" + host.LoginCookie();
    // The shape holds only a view of this text, so the string must be a named local; a view of the
    // temporary concatenation would dangle.
    shape.header_text = headers;
    shape.use_proxy = false;
    shape.url = host.Camera().SnapshotUrl();
    // PrepareRequest writes the camera's login into the client, so the blanking below has to come
    // after it.
    PrepareRequest(host, shape, [&host](std::string_view chunk) { ImageTransfer(host, chunk); });
    // The session carries the login; the picture requests carry no camera user.
    host.Http().SetUser("");
    host.Http().SetPassword("");
    SessionLoopRules rules;
    rules.interval = SessionInterval(host.Settings());
    rules.interrupt_after_get = true;
    rules.until = SessionLoopRules::Until::kTerminatedOrLost;
    rules.lost = LostPolicy::kAlways;
    return AfterLoop(RunSessionPictureLoop(host, rules));
}

// Requests the index page just for its cookie, then loops over pictures that carry this cookie as
// a header line.
SessionRun FetchCookieSession(DriverHost& host) {
    ResetHttp(host);
    auto& http = host.Http();
    http.SetUrl(CameraBase(host) + "/index.html");
    http.OnHeader = [&host](const std::string& name, const std::string& value) {
        SessionCookieHeader(host, name, value);
    };
    // Emptied before the request, so that a cookie found afterwards can only come from this reply.
    host.Camera().SetSessionCookie("");
    ApplyCameraLogin(host);
    if (!SessionRequest(host)) return SessionRun::kPause;
    // Drops the page request's address, login and header handler. The cookie is kept on the camera
    // and is not affected.
    ResetHttp(host);
    const std::string cookie = host.Camera().SessionCookie();
    // No cookie, no pictures: the camera is asked again after the pause.
    if (cookie.empty()) return SessionRun::kPause;
    RequestShape shape;
    const std::string headers = "Pragma: no-cache\r\n" + cookie;
    shape.header_text = headers;
    shape.use_proxy = false;
    shape.url = host.Camera().SnapshotUrl();
    PrepareRequest(host, shape, [&host](std::string_view chunk) { ContentTransfer(host, chunk); });
    // Has to follow PrepareRequest, which installs an empty handler in this place.
    http.OnEndTransfer = [&host] {
        host.EnableWatchdog(false);
        host.Http().Interrupt();
    };
    SessionLoopRules rules;
    rules.interval = SessionInterval(host.Settings());
    rules.session_style = true;
    rules.until = SessionLoopRules::Until::kCameraStopsOrWait;
    rules.log_failures = false;
    return AfterLoop(RunSessionPictureLoop(host, rules));
}

namespace {

// Both getuid logins: one request whose reply carries the UID, read by `parser`. Returns how
// the attempt ends when it cannot go on to the pictures.
std::optional<SessionRun> AskForUid(DriverHost& host, const std::string& url,
                                    ReplyScanner::Parser parser) {
    // An empty result means the caller may go on to the pictures; otherwise it holds the value the
    // driver must return.
    ResetHttp(host);
    auto& http = host.Http();
    http.SetUrl(url);
    http.OnHeader = [](const std::string&, const std::string&) {};
    BindIdentifierParser(host, parser);
    // Keeps an identifier from an earlier session from passing as the answer to this request.
    host.Camera().SetSessionId("");
    ApplyCameraLogin(host);
    if (!SessionRequest(host)) return SessionRun::kPause;
    // Termination or a camera stop during the request is not a failure, so no pause is asked for.
    if (Stopped(host)) return SessionRun::kAgain;
    return std::nullopt;
}

}  // namespace

// Gets an identifier and then reads one push stream until it ends, without the session picture
// loop. Repeating is left to RunSessionType.
SessionRun FetchGetUidSession(DriverHost& host) {
    if (auto ended = AskForUid(host, CameraBase(host) + "/cgi-bin/getuid?FILE=3&vcodec=jpeg",
                               &ParseGiUid)) {
        return *ended;
    }
    ResetHttp(host);
    auto& http = host.Http();
    RequestShape shape;
    shape.header_text = kKeepAlive;
    // The identifier is appended with an ampersand, so the motion address needs to have a query
    // part already.
    shape.url = host.Camera().MotionUrl() + "&UID=" + host.Camera().SessionId();
    PushFrameCutter cutter;
    bool got_data = false;
    PrepareRequest(host, shape, [&host, &cutter, &got_data](std::string_view chunk) {
        // Set for any chunk, even one that completes no picture: it records that the camera
        // answered with a body.
        got_data = true;
        PushTransfer(host, cutter, chunk);
    });
    host.FrameStream().clear();
    host.SetExpectedLength(0);
    host.EnableWatchdog(true);
    bool failed = false;
    try {
        http.Get();
    } catch (const std::exception& e) {
        host.EnableWatchdog(false);
        HandleRequestFailure(host, e, LostPolicy::kNever);
        // An interruption, such as a stop, does not count as failed, so a stream that had brought
        // data reports kAgain.
        failed = !IsInterruption(e);
    }
    host.EnableWatchdog(false);
    // The last picture is taken out while the cutter still exists. The handler is unbound next, as
    // it refers to the cutter and to got_data, both locals.
    DeliverRest(host, cutter);
    http.OnTransfer = nullptr;
    // A stream that failed or brought nothing is not asked for again at once.
    return failed || !got_data ? SessionRun::kPause : SessionRun::kAgain;
}

// Like the other identifier login, but followed by single still pictures in the session loop. The
// current time goes into the page address.
SessionRun FetchGetUidPage(DriverHost& host) {
    if (auto ended = AskForUid(host,
                               CameraBase(host) + "/cgi-bin/getuid?PAGE=" +
                                   MsSince1970Text(host.Camera().Clock()) + "&FILE=indexnw.html",
                               &ParseUidParameter)) {
        return *ended;
    }
    ResetHttp(host);
    RequestShape shape;
    shape.header_text = kKeepAlive;
    // Here the identifier is the first parameter, joined with a question mark, unlike the stream
    // address above.
    shape.url = host.Camera().SnapshotUrl() + "?UID=" + host.Camera().SessionId();
    PrepareRequest(host, shape, [&host](std::string_view chunk) { ImageTransfer(host, chunk); });
    SessionLoopRules rules;
    // Paced by the record's Refresh, as the plain still-picture driver is, while the other session
    // loops take SessionInterval.
    rules.interval = RefreshInterval(host.Settings().Refresh());
    rules.interrupt_after_get = true;
    rules.until = SessionLoopRules::Until::kTerminated;
    rules.lost = LostPolicy::kUnlessInterrupted;
    return AfterLoop(RunSessionPictureLoop(host, rules));
}

// Opens a session, fetches pictures under its identifier and, if ended during a wait, closes it
// again. All three addresses share the same base.
SessionRun FetchWvHttpSession(DriverHost& host) {
    ResetHttp(host);
    auto& http = host.Http();
    const std::string base = CameraBase(host) + "/-wvhttp-01-/";
    http.SetUrl(base + "open.cgi?seq=" + CacheBuster(host.Camera().Clock()));
    BindIdentifierParser(host, &ParseUidLine);
    host.Camera().SetSessionId("");
    ApplyCameraLogin(host);
    if (!SessionRequest(host)) return SessionRun::kPause;
    // A local copy, because the close address still needs the identifier after the loop.
    const std::string session = host.Camera().SessionId();
    if (Stopped(host)) return SessionRun::kAgain;
    // Without an identifier the picture address would be useless, so the attempt ends in the
    // pause.
    if (session.empty()) return SessionRun::kPause;

    // The session request's settings stay; the preparation overwrites what it sets. The
    // address is made once, with one cache-buster, for every picture of the session.
    RequestShape shape;
    shape.header_text = kKeepAlive;
    shape.url = host.Camera().MotionUrl() + "?connection_id=" + session +
                "&seq=" + CacheBuster(host.Camera().Clock());
    PushFrameCutter cutter;
    PrepareRequest(host, shape,
                   [&host, &cutter](std::string_view chunk) { PushTransfer(host, cutter, chunk); });
    host.FrameStream().clear();
    host.SetExpectedLength(0);
    SessionLoopRules rules;
    rules.interval = SessionInterval(host.Settings());
    rules.session_style = true;
    rules.until = SessionLoopRules::Until::kCameraStopsOrWait;
    rules.log_failures = false;
    // Runs with the cutter that serves every request of the session. It must leave the cutter
    // empty, or the end of one reply would be joined to the beginning of the next.
    rules.after_get = [&host, &cutter] {
        // The reply's last picture is whole once the reply has ended.
        auto rest = cutter.TakeRest();
        // The picture is left in FrameStream, not run through the frame road here as DeliverRest
        // would do.
        if (!rest.empty()) host.FrameStream().swap(rest);
        cutter.Clear();
    };
    const SessionLoopEnd end = RunSessionPictureLoop(host, rules);
    // Unbound before the close request: the thread is terminated by then, and PushTransfer would
    // interrupt the reply at its first chunk.
    http.OnTransfer = nullptr;
    if (end == SessionLoopEnd::kTerminatedInWait) {
        // Stopped between pictures with the camera running: the camera is told the session
        // is over.
        http.SetUrl(base + "close.cgi?s=" + session + "&seq=" + CacheBuster(host.Camera().Clock()));
        // The close reply's headers are of no interest to the host any more.
        http.OnHeader = nullptr;
        host.Camera().SetSessionId("");
        ApplyCameraLogin(host);
        http.SetTerminateGrace(kCloseGrace);
        host.EnableWatchdog(true);
        try {
            // The outcome is ignored, since the session ends for this thread either way.
            http.Get();
        } catch (...) {
        }
        host.EnableWatchdog(false);
    }
    return AfterLoop(end);
}

// Type 14 runs a single time and its result is not used. Types 15, 16, 17 and 19 repeat until a
// run asks for the pause or the camera is stopped.
void RunSessionType(DriverHost& host, std::int32_t type) {
    auto& camera = host.Camera();
    auto run_guarded = [&host](SessionRun (*driver)(DriverHost&)) {
        host.EnableWatchdog(true);
        // Starting from kPause makes a driver that throws count as failed, so it is not started
        // again at once. The watchdog is switched off on that road too.
        SessionRun result = SessionRun::kPause;
        try {
            result = driver(host);
        } catch (...) {
        }
        host.EnableWatchdog(false);
        return result;
    };
    switch (type) {
        case 14:
            run_guarded(&FetchLoginSession);
            return;
        case 15:
        case 16:
        case 17: {
            SessionRun (*driver)(DriverHost&) = type == 15   ? &FetchCookieSession
                                                : type == 16 ? &FetchGetUidSession
                                                             : &FetchGetUidPage;
            // Type 15 keeps a cookie, types 16 and 17 an identifier. Clearing before and after
            // each run means that no run starts with an old session and none is left behind on
            // return.
            auto clear = [&camera, type] {
                if (type == 15) {
                    camera.SetSessionCookie("");
                } else {
                    camera.SetSessionId("");
                }
            };
            while (!Stopped(host)) {
                clear();
                const SessionRun result = run_guarded(driver);
                clear();
                // A fresh client for the next run.
                ResetHttp(host);
                if (result == SessionRun::kPause) return;
            }
            return;
        }
        case 19:
            // No reset is needed between runs here, as the driver begins with one itself.
            while (!Stopped(host)) {
                camera.SetSessionId("");
                const SessionRun result = run_guarded(&FetchWvHttpSession);
                camera.SetSessionId("");
                if (result == SessionRun::kPause) return;
            }
            return;
        // Other types return without a request and without touching the watchdog.
        default:
            return;
    }
}

}  // namespace vdl::engine::http
