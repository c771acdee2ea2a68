// Two station processes as a failover pair, each with its own home, registry and camera, on two
// loopback addresses with one failover port: the greater name runs ONLINE; the STANDBY one
// takes over when its partner dies or hangs, logs it, starts its cameras and a held-back
// scheduler, and mails the notice to aiosmtpd; a restarted partner waits as STANDBY.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "alarms/failover/failoverlink.h"
#include "alarms/failover/failoversettings.h"
#include "alarms/schedules/tschedulerec.h"
#include "engine/settings/tregconfig.h"
#include "testing/connectionholder.h"
#include "testing/localpeers.h"
#include "testing/peerprocess.h"
#include "testing/pythonpeer.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"
#include "ui/startuprules.h"
#include "ui/stationfailover.h"
#include "ui/tests/stationkit.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::testing::PeerProcess;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One exchange from the local address `from`: sends `text` to host:port and reads until the
// listener closes or `wait` has passed. Returns what came back and whether it closed.
std::pair<std::string, bool> AskOnce(const std::string& from, const std::string& host, int port,
                                     const std::string& text, std::chrono::milliseconds wait) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, host.c_str(), &remote.sin_addr);
    std::string got;
    bool closed = false;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0 &&
        ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size())) {
        const auto end = std::chrono::steady_clock::now() + wait;
        while (!closed && std::chrono::steady_clock::now() < end) {
            pollfd pfd{fd, POLLIN, 0};
            if (::poll(&pfd, 1, 50) <= 0) continue;
            char buf[256];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n > 0)
                got.append(buf, static_cast<std::size_t>(n));
            else
                closed = true;
        }
    }
    ::close(fd);
    return {got, closed};
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

struct StationSetup {
    std::string name;
    std::string address;
    std::string partner;
    fs::path root;
    std::unique_ptr<vdl::testing::FfmpegMjpegServer> camera;
    std::unique_ptr<PeerProcess> process;

    fs::path Home() const { return root / "home"; }
    fs::path Registry() const { return root / "reg"; }
    std::string AlarmLog() const { return Slurp(Home() / "alarms.txt"); }
    bool Logged(const std::string& text) const {
        return AlarmLog().find(text) != std::string::npos;
    }
    bool Recording() const { return fs::exists(Home() / "Piha" / "lastpic.jpg"); }
};

class FailoverProcessTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        port_ = vdl::testing::FreeLocalPort();
        // Loopback addresses of this test alone, so the pair's listeners meet no other test.
        base_ = "127.0." + std::to_string(40 + port_ % 200) + ".";
    }
    void TearDown() override {
        for (auto& s : stations_) {
            if (s->process) s->process->Signal(SIGCONT);
            s->process.reset();
        }
        stations_.clear();
        TempHome::TearDown();
    }

    StationSetup& Add(const std::string& name, int host, int partner_host,
                      const std::string& mail_server = "", const std::string& notice = "",
                      const std::string& schedule = "", bool failover = true, bool camera = true) {
        auto s = std::make_unique<StationSetup>();
        s->name = name;
        s->address = base_ + std::to_string(host);
        s->partner = base_ + std::to_string(partner_host);
        s->root = Temp() / (name + std::to_string(host));
        fs::create_directories(s->Home());
        fs::create_directories(s->Registry());
        if (camera) {
            const int cam_port = vdl::testing::FreeLocalPort();
            s->camera = std::make_unique<vdl::testing::FfmpegMjpegServer>(
                cam_port, vdl::testing::FfmpegMjpegServer::Options{
                              .size = "320x240", .rate = 10, .restart = true});
            auto cam = vdl::engine::twebcamsettings::DefaultSettings("Piha");
            cam.SetAddress("127.0.0.1:" + std::to_string(cam_port));
            cam.SetStreamPath("video.mjpg");
            cam.SetConnectionType(0);
            cam.SetRecordMode(0);
            if (!schedule.empty()) {
                cam.SetFollowSchedule(true);
                cam.SetScheduleName(schedule);
            }
            vdl::engine::WebcamsDef::InFolder(s->Home()).Append(cam);
        }

        // The settings go into the station's own registry.
        const char* var = "VARDOLIN_REGISTRY_USER";
        const std::string saved = std::getenv(var) ? std::getenv(var) : "";
        setenv(var, s->Registry().c_str(), 1);
        {
            vdl::engine::tregconfig reg(vdl::platform::RegistryRoot::User);
            auto backup = vdl::ui::DefaultBackupSettings();
            vdl::alarms::WriteFailoverSettings(
                backup, {failover, s->partner, notice, std::to_string(port_)});
            reg.WriteBackupSettings(backup);
            auto extra1 = vdl::engine::textra1rec::Defaults();
            extra1.SetSmtpServer(mail_server);
            extra1.SetMailFrom("vahti@example.com");
            reg.WriteExtra1(extra1);
        }
        setenv(var, saved.c_str(), 1);
        stations_.push_back(std::move(s));
        return *stations_.back();
    }

    void Launch(StationSetup& s, const std::vector<std::string>& args = {}) {
        std::vector<std::string> env{
            "VARDOLIN_NO_SPLASH=1",
            "QT_QPA_PLATFORM=offscreen",
            "VARDOLIN_HOME=" + s.Home().string(),
            "VARDOLIN_REGISTRY_USER=" + s.Registry().string(),
            "VARDOLIN_REGISTRY_MACHINE=" + (s.root / "reg-machine").string(),
            "VARDOLIN_SERVER_NAME=" + s.name,
            "VARDOLIN_LISTEN_ADDRESS=" + s.address};
        s.process = std::make_unique<PeerProcess>(VARDOLIN_BINARY, args,
                                                  vdl::testing::PeerOptions{.environment = env});
        ASSERT_TRUE(s.process->Started());
    }

    bool Wait(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
        return vdl::ui::testkit::WaitUntil(done, limit);
    }

    int port_ = 0;
    std::string base_;
    std::vector<std::unique_ptr<StationSetup>> stations_;
};

constexpr const char* kOnline = " : Started operating as ONLINE";
constexpr const char* kStandby = " : Started operating as STANDBY";
constexpr const char* kFailover =
    " : FAILOVER INITIATED due to lack of response from online system";
constexpr const char* kEqualNames =
    " : Failover: the partner has the same installation name \"site\"; ";

TEST_F(FailoverProcessTest, GreaterNameRunsOnlineAndTheStandbyTakesOverWhenItDies) {
    const fs::path mails = Temp() / "mail";
    fs::create_directories(mails);
    vdl::testing::PythonPeer smtp(vdl::testing::SourceDir() + "/testing/smtppeer.py",
                                  {mails.string()});
    StationSetup& alpha = Add("alpha", 1, 2, "127.0.0.1:" + std::to_string(smtp.Port()),
                              "admin@example.com", "Puuttuu");
    StationSetup& beta = Add("beta", 2, 1);
    // alpha's scheduler is asked for and held back; its camera follows a schedule that
    // does not exist, so every evaluation writes one events-log line.
    Launch(alpha, {"-AJASTIN"});
    Launch(beta);
    ASSERT_TRUE(Wait([&] { return beta.Logged(kOnline) && alpha.Logged(kStandby); }))
        << "alpha:\n"
        << alpha.AlarmLog() << "beta:\n"
        << beta.AlarmLog();
    ASSERT_TRUE(Wait([&] { return beta.Recording(); }, 90s)) << "beta's camera records nothing";
    EXPECT_FALSE(alpha.Logged(kOnline));
    EXPECT_FALSE(beta.Logged(kStandby));
    EXPECT_FALSE(alpha.Recording());
    const auto scheduled = [&] {
        return Slurp(alpha.Home() / "events.txt").find("ei löytynyt kameralle \"Piha\"") !=
               std::string::npos;
    };
    EXPECT_FALSE(scheduled()) << "the standby's scheduler ran before the takeover";

    beta.process->Kill();
    ASSERT_TRUE(Wait([&] { return alpha.Logged(kOnline); })) << alpha.AlarmLog();
    const std::string log = alpha.AlarmLog();
    EXPECT_LT(log.find(kFailover), log.find(kOnline)) << log;
    ASSERT_TRUE(Wait([&] { return alpha.Recording(); }, 90s)) << "alpha started no camera";
    EXPECT_TRUE(Wait(scheduled)) << "the held-back scheduler did not start at the takeover";
    ASSERT_TRUE(Wait([&] { return fs::exists(mails / "mail-1.json"); })) << "no notice mail";
    const std::string mail = Slurp(mails / "mail-1.json");
    EXPECT_NE(mail.find("Vardolin Failover Notification"), std::string::npos);
    EXPECT_NE(mail.find("Address of failing system : " + beta.address), std::string::npos);
    EXPECT_NE(mail.find(std::string(57, '=')), std::string::npos);

    // beta comes back undecided and learns from alpha that it is to wait.
    Launch(beta);
    ASSERT_TRUE(Wait([&] { return beta.Logged(kStandby); })) << beta.AlarmLog();
    EXPECT_EQ(Count(beta.AlarmLog(), kOnline), 1u);  // from its first run only
    EXPECT_EQ(Count(alpha.AlarmLog(), kOnline), 1u);
}

TEST_F(FailoverProcessTest, AHungPartnerIsTakenOverAfterTheAnswerTime) {
    StationSetup& alpha = Add("alpha", 1, 2);
    StationSetup& beta = Add("beta", 2, 1);
    Launch(alpha);
    Launch(beta);
    ASSERT_TRUE(Wait([&] { return beta.Logged(kOnline) && alpha.Logged(kStandby); }));
    ASSERT_TRUE(beta.process->Signal(SIGSTOP));
    ASSERT_TRUE(Wait([&] { return alpha.Logged(kOnline); })) << alpha.AlarmLog();
    EXPECT_NE(alpha.AlarmLog().find(kFailover), std::string::npos);
}

TEST_F(FailoverProcessTest, EqualNamesEndWithOneOnlineAndAWarning) {
    StationSetup& one = Add("site", 1, 2);
    StationSetup& two = Add("site", 2, 1);
    Launch(one);
    Launch(two);
    ASSERT_TRUE(Wait([&] {
        return (one.Logged(kOnline) && two.Logged(kStandby)) ||
               (two.Logged(kOnline) && one.Logged(kStandby));
    })) << one.AlarmLog()
        << two.AlarmLog();
    EXPECT_FALSE(one.Logged(kOnline) && two.Logged(kOnline));
    // The warning stands in the alarms log with the failover's other lines and says what each
    // station did. The STANDBY one always heard of the equal name; the ONLINE one did only when
    // an exchange made it so (its first poll may have been refused before the partner listened).
    const StationSetup& online = one.Logged(kOnline) ? one : two;
    const StationSetup& standby = one.Logged(kOnline) ? two : one;
    const std::string logs = "ONLINE:\n" + online.AlarmLog() + "STANDBY:\n" + standby.AlarmLog();
    EXPECT_TRUE(standby.Logged(kEqualNames)) << logs;
    EXPECT_FALSE(standby.Logged("goes ONLINE")) << logs;
    if (online.Logged(kEqualNames)) {
        EXPECT_TRUE(online.Logged("so this station goes ONLINE")) << logs;
    }
}

// True once something listens on address:port (the connection is closed at once).
bool Accepts(const std::string& address, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &remote.sin_addr);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    ::close(fd);
    return ok;
}

// Both stations of a pair answer each other's first poll before either hears back: a relay
// between them holds each first request until both are in and returns the replies once both
// are answered, and the stations are held (SIGSTOP) from their listener's start until their
// first poll is overdue, so they ask together. Four pairs of equal names end with exactly one
// ONLINE each, every time; a pair of different names ends with the greater one ONLINE.
TEST_F(FailoverProcessTest, FirstPollsThatCrossEndWithOneOnline) {
    struct Pair {
        StationSetup* one;
        StationSetup* two;
        std::unique_ptr<PeerProcess> relay;
    };
    const std::vector<std::pair<std::string, std::string>> names{
        {"site", "site"}, {"site", "site"}, {"site", "site"}, {"site", "site"}, {"alpha", "beta"}};
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int first = 1 + 10 * static_cast<int>(i);
        // one asks the relay at first + 2, which hands on to two; two asks it at first + 3.
        StationSetup& one = Add(names[i].first, first, first + 2, "", "", "", true, false);
        StationSetup& two = Add(names[i].second, first + 1, first + 3, "", "", "", true, false);
        auto relay = std::make_unique<PeerProcess>(
            "/usr/bin/python3",
            std::vector<std::string>{vdl::testing::SourceDir() + "/ui/tests/failoverrelay.py",
                                     std::to_string(port_), one.partner, two.address, two.partner,
                                     one.address},
            vdl::testing::PeerOptions{.output = vdl::testing::PeerOutput::kCapture});
        ASSERT_TRUE(relay->WaitForOutput("LISTENING", 30s)) << relay->Printed();
        pairs.push_back({&one, &two, std::move(relay)});
    }
    for (auto& s : stations_) Launch(*s);
    // Each station is stopped as soon as its failover listener is up: its first poll is then
    // 2 s away. Once all are stopped and that time has passed, all go on together.
    std::vector<bool> held(stations_.size(), false);
    ASSERT_TRUE(Wait([&] {
        for (std::size_t i = 0; i < stations_.size(); ++i)
            if (!held[i] && Accepts(stations_[i]->address, port_))
                held[i] = stations_[i]->process->Signal(SIGSTOP);
        return std::ranges::all_of(held, [](bool h) { return h; });
    }));
    std::this_thread::sleep_for(2500ms);
    for (auto& s : stations_) s->process->Signal(SIGCONT);

    for (auto& p : pairs) {
        StationSetup& one = *p.one;
        StationSetup& two = *p.two;
        SCOPED_TRACE(one.name + "/" + two.name);
        EXPECT_TRUE(p.relay->WaitForOutput("CROSSED", 60s)) << "the first polls did not cross";
        ASSERT_TRUE(Wait([&] {
            return (one.Logged(kOnline) && two.Logged(kStandby)) ||
                   (two.Logged(kOnline) && one.Logged(kStandby));
        })) << "one:\n"
            << one.AlarmLog() << "two:\n"
            << two.AlarmLog();
    }
    // The STANDBY side polls on every 2 s and is told to wait: no second ONLINE follows.
    std::this_thread::sleep_for(5s);
    for (auto& p : pairs) {
        const StationSetup& one = *p.one;
        const StationSetup& two = *p.two;
        SCOPED_TRACE(one.name + "/" + two.name);
        const std::string logs = "one:\n" + one.AlarmLog() + "two:\n" + two.AlarmLog();
        EXPECT_EQ(Count(one.AlarmLog(), kOnline) + Count(two.AlarmLog(), kOnline), 1u) << logs;
        if (one.name != two.name) {
            EXPECT_TRUE(two.Logged(kOnline)) << logs;
            EXPECT_FALSE(two.Logged(kStandby)) << logs;
            EXPECT_FALSE(one.Logged(kOnline)) << logs;
            continue;
        }
        // Both answered as STANDBY first; the warning says how the numbers decided.
        const StationSetup& online = one.Logged(kOnline) ? one : two;
        const StationSetup& standby = one.Logged(kOnline) ? two : one;
        EXPECT_TRUE(online.Logged(kStandby)) << logs;
        EXPECT_TRUE(
            online.Logged("this station's tie-break number is the greater, so this "
                          "station goes ONLINE"))
            << logs;
        EXPECT_TRUE(
            standby.Logged("the partner's tie-break number is the greater, so this "
                           "station stays STANDBY"))
            << logs;
    }
}

// A third address holds connections on the ONLINE station's failover port, 16 on one pair and
// 64 on another, each silent for 3 s and then trickling a byte every 3 s: for their 40 s the
// STANDBY partner's polls are all answered (one that is not starts a takeover at once), so
// neither STANDBY station takes over.
TEST_F(FailoverProcessTest, HeldConnectionsOnTheFailoverPortStartNoTakeover) {
    struct Pair {
        StationSetup* alpha;
        StationSetup* beta;
        int held;
        std::string holder;
    };
    std::vector<Pair> pairs;
    for (const int held : {16, 64}) {
        const int first = held == 16 ? 1 : 5;
        StationSetup& alpha = Add("alpha", first, first + 1, "", "", "", true, false);
        StationSetup& beta = Add("beta", first + 1, first, "", "", "", true, false);
        pairs.push_back({&alpha, &beta, held, base_ + std::to_string(first + 2)});
    }
    // beta alone goes ONLINE; alpha, started next, learns from it that it is to wait.
    for (auto& p : pairs) Launch(*p.beta);
    for (auto& p : pairs)
        ASSERT_TRUE(Wait([&] { return p.beta->Logged(kOnline); }, 90s)) << p.beta->AlarmLog();
    for (auto& p : pairs) Launch(*p.alpha);
    for (auto& p : pairs)
        ASSERT_TRUE(Wait([&] { return p.alpha->Logged(kStandby); }, 90s))
            << "alpha:\n"
            << p.alpha->AlarmLog() << "beta:\n"
            << p.beta->AlarmLog();

    std::vector<std::unique_ptr<vdl::testing::ConnectionHolder>> holders;
    std::vector<std::future<bool>> ends;
    for (auto& p : pairs) {
        holders.push_back(std::make_unique<vdl::testing::ConnectionHolder>(
            p.holder, p.beta->address, port_, p.held, 40s));
        ASSERT_TRUE(holders.back()->Started());
        ends.push_back(
            std::async(std::launch::async, [h = holders.back().get()] { return h->Finish(90s); }));
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = pairs[i];
        const auto& h = *holders[i];
        SCOPED_TRACE(p.held);
        EXPECT_TRUE(ends[i].get()) << h.Output();
        EXPECT_TRUE(h.HeldAll()) << h.Output();
        EXPECT_GE(h.Opened(), p.held) << h.Output();
        EXPECT_FALSE(p.alpha->Logged(kFailover)) << p.alpha->AlarmLog();
        EXPECT_FALSE(p.alpha->Logged(kOnline)) << p.alpha->AlarmLog();
        EXPECT_FALSE(p.beta->Logged(kStandby)) << p.beta->AlarmLog();
    }
}

// The load that made a STANDBY station take over from a healthy partner: a third address holds
// 64 connections on the ONLINE station's failover port and 64 on its liveness port, trickling a
// byte every 3 s and reopening at once every connection the station closes (hundreds a second),
// while a busy process runs on every core. Every poll of the partner is answered (one that is
// not starts a takeover at once) and so is a liveness probe from the partner's address every
// second. It runs two minutes because the false takeovers it guards against came after 13 s in
// one run and 57 s in another; the busy processes end with the holders.
TEST_F(FailoverProcessTest, ConnectionsReopenedAtOnceUnderFullLoadPushNoPollOrProbeOut) {
    constexpr auto kRun = 120s;
    StationSetup& alpha = Add("alpha", 9, 10, "", "", "", true, false);
    StationSetup& beta = Add("beta", 10, 9, "", "", "", true, false);
    Launch(beta);
    ASSERT_TRUE(Wait([&] { return beta.Logged(kOnline); }, 90s)) << beta.AlarmLog();
    // The probes count only when beta itself holds the liveness port. Any other program
    // listening on *:23175 (a station installed on this machine, for one) keeps it from
    // listening there and would answer or refuse in its place.
    const std::string events = Slurp(beta.Home() / "events.txt");
    const auto held = events.find(vdl::ui::kLivenessListenFailed);
    if (held != std::string::npos)
        FAIL() << "the station under test cannot listen on the liveness port "
               << vdl::alarms::kLivenessPort << "; its events log says: \""
               << events.substr(held, events.find('\r', held) - held)
               << "\"\nAnother program holds that port on this machine: stop it, or run the "
                  "test in a network namespace of its own.";
    Launch(alpha);
    ASSERT_TRUE(Wait([&] { return alpha.Logged(kStandby); }, 90s)) << "alpha:\n"
                                                                   << alpha.AlarmLog() << "beta:\n"
                                                                   << beta.AlarmLog();

    std::vector<std::unique_ptr<PeerProcess>> busy;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) {
        busy.push_back(std::make_unique<PeerProcess>(
            "/usr/bin/python3",
            std::vector<std::string>{"-c", "import time\nend = time.monotonic() + " +
                                               std::to_string(kRun.count() + 10) +
                                               "\nwhile time.monotonic() < end: pass"}));
        ASSERT_TRUE(busy.back()->Started());
    }
    using Holder = vdl::testing::ConnectionHolder;
    const std::string third = base_ + "11";
    Holder on_failover(third, beta.address, port_, 64, kRun, Holder::Reopen::kAtOnce);
    Holder on_liveness(third, beta.address, vdl::alarms::kLivenessPort, 64, kRun,
                       Holder::Reopen::kAtOnce);
    ASSERT_TRUE(on_failover.Started());
    ASSERT_TRUE(on_liveness.Started());
    auto failover_end =
        std::async(std::launch::async, [&] { return on_failover.Finish(kRun + 60s); });
    auto liveness_end =
        std::async(std::launch::async, [&] { return on_liveness.Finish(kRun + 60s); });

    int probes = 0;
    std::vector<std::string> unanswered;
    const auto end = std::chrono::steady_clock::now() + kRun;
    while (std::chrono::steady_clock::now() < end) {
        const auto [got, closed] =
            AskOnce(alpha.address, beta.address, vdl::alarms::kLivenessPort, "x", 5s);
        ++probes;
        if (got != vdl::alarms::kLivenessAnswer || !closed)
            unanswered.push_back("probe " + std::to_string(probes) + ": \"" + got + "\"" +
                                 (closed ? " closed" : " open"));
        std::this_thread::sleep_for(1s);
    }
    EXPECT_TRUE(failover_end.get()) << on_failover.Output();
    EXPECT_TRUE(liveness_end.get()) << on_liveness.Output();
    busy.clear();

    EXPECT_FALSE(alpha.Logged(kFailover)) << alpha.AlarmLog();
    EXPECT_FALSE(alpha.Logged(kOnline)) << alpha.AlarmLog();
    EXPECT_FALSE(beta.Logged(kStandby)) << beta.AlarmLog();
    EXPECT_GE(probes, 60);
    EXPECT_TRUE(unanswered.empty())
        << unanswered.size() << " of " << probes << ", first " << unanswered.front();
    // The holders really pressed: every connection opened, and the station closed many.
    for (const Holder* h : {&on_failover, &on_liveness}) {
        EXPECT_TRUE(h->HeldAll()) << h->Output();
        EXPECT_GT(h->ClosedByListener(), 1000) << h->Output();
    }
    std::printf("failover holder: %s liveness holder: %s probes %d\n", on_failover.Output().c_str(),
                on_liveness.Output().c_str(), probes);
}

// A raw partner in Python: the station answers a request split over two writes, and neither an
// 87-byte nor an 89-byte one. Its partner is absent, so it runs ONLINE and stays so.
TEST_F(FailoverProcessTest, PythonPeerGetsAnAnswerOnlyToAWholeRequest) {
    StationSetup& beta = Add("beta", 2, 1);
    Launch(beta);
    ASSERT_TRUE(Wait([&] { return beta.Logged(kOnline); })) << beta.AlarmLog();
    PeerProcess peer("/usr/bin/python3",
                     {vdl::testing::SourceDir() + "/ui/tests/failoverpeer.py", beta.address,
                      std::to_string(port_), "alpha"},
                     vdl::testing::PeerOptions{.output = vdl::testing::PeerOutput::kCapture});
    ASSERT_TRUE(peer.Started());
    const std::string out = peer.ReadAll(60s);
    EXPECT_EQ(out, "answered 251295 beta 2\nsilent 0\nsilent 0\n");
    EXPECT_FALSE(beta.Logged(kStandby));
}

// Without failover, "-AJASTIN" switches the scheduler on in stage two: a camera in an "M" slot
// starts recording.
TEST_F(FailoverProcessTest, SchedulerSwitchStartsACameraInAMotionSlot) {
    StationSetup& solo = Add("solo", 1, 2, "", "", "Aina", false);
    vdl::alarms::tschedulerec rec = vdl::alarms::tschedulerec::Blank();
    rec.SetTitle("Aina");
    for (int d = 1; d <= 7; ++d)
        for (int sl = 0; sl < 48; ++sl) rec.SetCell(d, sl, 'M');
    vdl::alarms::WriteScheduleFile(solo.Home() / "aina.SCH", rec);
    Launch(solo, {"-AJASTIN"});
    ASSERT_TRUE(Wait([&] { return solo.Recording(); }, 90s)) << "the schedule started nothing";
    EXPECT_EQ(solo.AlarmLog().find("operating as"), std::string::npos);  // failover is off
}

}  // namespace
