// The version check against a real HTTP server on loopback (http.server behind
// testing/versionpeer.py).
#include "engine/version/versioncheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/tests/ptzkit.h"
#include "engine/version/versioncheckthread.h"
#include "platform/net/httpclient.h"
#include "platform/thread/workerloop.h"
#include "testing/pythonpeer.h"
#include "testing/temphome.h"

namespace {

using namespace std::chrono_literals;
using vdl::engine::VersionOutcome;
using vdl::engine::VersionRequest;
using vdl::engine::VersionResult;
using vdl::engine::ptztest::PeerScript;

// Replies are judged against this date, 20 December 2007 in ddmmyyyy order, so a reply of
// "24122007" or "01012008" counts as newer.
constexpr std::string_view kStamp = "20122007";

// The port is read from the running peer, so no test depends on a fixed port being free.
std::string SiteOf(const vdl::testing::PythonPeer& peer) {
    return "http://127.0.0.1:" + std::to_string(peer.Port()) + "/";
}

// Each call starts its own server with the given arguments, so no case sees another's state. The
// peer is declared before the loop and therefore outlives it and the whole request. Proxy and
// timeout keep the defaults of VersionRequest.
VersionOutcome Check(const std::vector<std::string>& peer_args) {
    vdl::testing::PythonPeer peer(PeerScript("versionpeer.py"), peer_args);
    vdl::platform::WorkerLoop loop;
    VersionRequest request;
    request.url = vdl::engine::VersionFileUrl(SiteOf(peer));
    return vdl::engine::CheckVersion(loop, request, kStamp);
}

TEST(VersionCheck, RepliesOfTheSite) {
    struct Case {
        std::vector<std::string> peer;
        VersionResult want;
        std::string reply;
    };
    // Each row needs at least two peer arguments, because the failure messages below print
    // peer[1]. The 65536-byte body is accepted and starts with "22222222", which is no date (month
    // 22), so it compares as digits and is above "20122007". The 71680-byte body is refused.
    const Case cases[] = {
        {{"--body", "24122007 Joulupainos"}, VersionResult::kNewer, "24122007 Joulupainos"},
        {{"--body", "01012008"}, VersionResult::kNewer, "01012008"},
        {{"--body", "2008"}, VersionResult::kNotNewer, "2008"},
        {{"--body", "Versio 2"}, VersionResult::kFailed, ""},
        {{"--status", "404", "--body", "30122007"}, VersionResult::kFailed, ""},
        // A 2xx that is not 200 is still an answer.
        {{"--status", "203", "--body", "30122007"}, VersionResult::kNewer, "30122007"},
        {{"--size", "71680"}, VersionResult::kFailed, ""},
        {{"--size", "65536"}, VersionResult::kNewer, std::string(65536, '2')},
    };
    for (const auto& c : cases) {
        const VersionOutcome out = Check(c.peer);
        EXPECT_EQ(out.result, c.want) << c.peer[1] << " " << out.error;
        EXPECT_EQ(out.reply, c.reply) << c.peer[1];
        // The error text is set exactly when the check failed. A successful check keeps the whole
        // body as its reply, including any words after the date.
        EXPECT_EQ(out.error.empty(), c.want != VersionResult::kFailed) << c.peer[1];
    }
}

TEST(VersionCheck, NoSiteIsNoRequest) {
    vdl::platform::WorkerLoop loop;
    EXPECT_EQ(vdl::engine::VersionFileUrl(""), "");
    // The empty request carries an empty URL, and the check must answer with a failed result.
    EXPECT_EQ(vdl::engine::CheckVersion(loop, {}, kStamp).result, VersionResult::kFailed);
    EXPECT_EQ(vdl::engine::VersionFileUrl("http://h/x"), "http://h/x/vdlprover_FI.txt");
}

// The URL names a port where this test starts no server, so a newer result has to come from the
// proxy's body, "05012008".
TEST(VersionCheck, GoesThroughTheProxyWithItsOwnLogOn) {
    vdl::testing::TempDir dir;
    const auto log = dir.path() / "proxy.log";
    const std::string auth = vdl::platform::BasicCredentials("vartija", "salasana");
    // The peer gets the same encoded credentials that the check must build from the user name and
    // password below.
    vdl::testing::PythonPeer proxy(
        PeerScript("versionpeer.py"),
        {"--body", "05012008", "--proxy-auth", auth, "--log", log.string()});
    vdl::platform::WorkerLoop loop;
    VersionRequest request;
    request.url = "http://127.0.0.9:1/vdlprover_FI.txt";
    request.proxy = {true, "127.0.0.1", proxy.Port(), "vartija", "salasana"};
    const VersionOutcome out = vdl::engine::CheckVersion(loop, request, kStamp);
    EXPECT_EQ(out.result, VersionResult::kNewer) << out.error;
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    // A proxied request names the absolute URL in its request line; a direct one would carry only
    // the path.
    EXPECT_EQ(line, "GET http://127.0.0.9:1/vdlprover_FI.txt HTTP/1.1");

    // A wrong password gets the proxy's 407: failed.
    request.proxy.password = "väärä";
    EXPECT_EQ(vdl::engine::CheckVersion(loop, request, kStamp).result, VersionResult::kFailed);
}

TEST(VersionCheck, SilentServerTimesOut) {
    vdl::testing::SilentServer silent;
    vdl::platform::WorkerLoop loop;
    VersionRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(silent.Port()) + "/vdlprover_FI.txt";
    // The server never answers, so this limit is what ends the check and keeps the test short.
    request.total_timeout = 1500ms;
    const VersionOutcome out = vdl::engine::CheckVersion(loop, request, kStamp);
    EXPECT_EQ(out.result, VersionResult::kFailed);
    EXPECT_FALSE(out.error.empty());
}

TEST(VersionCheck, TerminatingAHungCheckEndsItAndReportsFailed) {
    vdl::testing::PythonPeer peer(PeerScript("versionpeer.py"), {"--hang"});
    // The callback writes here through a reference, so the variable is declared before the thread
    // and outlives it.
    std::optional<VersionOutcome> got;
    auto thread = vdl::platform::MakeOwnedThread<vdl::engine::VersionCheckThread>(
        VersionRequest{vdl::engine::VersionFileUrl(SiteOf(peer)), {}}, std::string(kStamp),
        [&got](const VersionOutcome& o) { got = o; });
    thread->Resume();
    // The request is on the wire and unanswered.
    vdl::engine::ptztest::RunFor(300ms);
    // An empty result here shows that the check was still pending, so the failure below comes from
    // the termination.
    EXPECT_FALSE(got);
    thread->Terminate();
    // The outcome must have been delivered by the time the wait returns. The assertion after it
    // guards the dereference.
    thread->WaitFor();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->result, VersionResult::kFailed);
}

}  // namespace
