// Starts that come while the cameras are being stopped. The station runs in this process with
// 64 real camera threads pointed at a loopback listener that takes every connection and never
// answers, so each camera's stop waits on its thread and serves the hand-offs meanwhile: a
// remote start-all (binary request 702 over the station's own remote server) and a takeover
// by the failover are served inside the stop. Neither may leave the stop with some cameras
// running: the remote start does nothing, the takeover starts every camera once the stop has
// ended, and during the close both start nothing.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera/tstreamthread.h"
#include "platform/thread/mainthread.h"
#include "remote/tests/remoteclient.h"
#include "testing/scriptedprompter.h"
#include "testing/temphome.h"
#include "ui/station.h"
#include "ui/tests/fakealarmside.h"
#include "ui/tests/fakestationview.h"
#include "ui/tests/silentlistener.h"
#include "ui/tests/stationkit.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::ui::Station;
using vdl::ui::testkit::SilentListener;
using vdl::ui::testkit::WaitUntil;

constexpr int kSilentCameras = 64;
// Cameras stopped before the start comes.
constexpr int kStoppedFirst = 6;

// A port for the station's remote server, below the range the kernel gives outgoing
// connections: the loopback floods of tests running beside this one cannot take it between
// this check and the station's own listen, as they can take a port FreeLocalPort found.
int RemoteServerPort() {
    std::mt19937 random(std::random_device{}());
    for (int tries = 0; tries < 1000; ++tries) {
        const int port = std::uniform_int_distribution<int>(20000, 32000)(random);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_ANY);  // the server listens on every interface
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (free) return port;
    }
    return 0;
}

// The wait window's state, as another thread sees it.
class WaitWindowStateView : public vdl::ui::testkit::FakeStationView {
  public:
    void ShowWaitWindow(bool on) override {
        FakeStationView::ShowWaitWindow(on);
        waiting = on;
    }
    std::atomic<bool> waiting{false};
};

// One remote request's answer and whether the stop was still under way when it came.
struct RemoteReply {
    std::int32_t status = 0;
    std::chrono::milliseconds took{0};
    bool inside_stop = false;
    std::string connection;  // for the failure message
};

class StationStopStartTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        // No camera gives up its silent connection on its own while the test runs: each one
        // the listener sees closed was closed by a stop.
        saved_watchdog_ = vdl::engine::tstreamthread::WatchdogIntervalMs.load();
        vdl::engine::tstreamthread::WatchdogIntervalMs = 600000;
        fs::create_directories(Home());
        listener_ = std::make_unique<SilentListener>();
        ASSERT_GT(listener_->Port(), 0);
        std::vector<std::string> names;
        for (int i = 0; i < kSilentCameras; ++i)
            names.push_back("s" + std::string(i < 10 ? "0" : "") + std::to_string(i));
        vdl::ui::testkit::WriteCameras(Home(), names,
                                       std::vector<int>(kSilentCameras, listener_->Port()));
        binary_port_ = RemoteServerPort();
        ASSERT_GT(binary_port_, 0);
        vdl::ui::testkit::WriteRemoteAccess(binary_port_, 0, "Secret");
    }
    void TearDown() override {
        station_.reset();
        listener_.reset();
        vdl::engine::tstreamthread::WatchdogIntervalMs = saved_watchdog_;
        TempHome::TearDown();
    }

    // The station started with "-AUTOKÄYNNISTYS": every camera has connected and waits.
    Station& StartStation() {
        vdl::ui::StationOptions o;
        o.params = {"-AUTOKÄYNNISTYS"};
        o.program_folder = Home();
        o.factory = vdl::engine::tstreamthread::Factory();
        o.alarm_window = &alarm_window_;
        o.alarm_sound = &alarm_sound_;
        station_ = std::make_unique<Station>(std::move(o), view_, prompter_);
        station_->FormCreate();
        EXPECT_TRUE(station_->InitSystem());
        EXPECT_NE(station_->Remote(), nullptr);
        station_->Timer3Timer();
        EXPECT_EQ(station_->WebcamManager()->RunningCount(), kSilentCameras);
        EXPECT_TRUE(WaitUntil([&] { return listener_->Accepted() >= kSilentCameras; }, 120s))
            << listener_->Accepted() << " connections";
        return *station_;
    }

    // On a thread of its own: once the first cameras of the stop have closed their connections,
    // runs `inside` and returns the answers it gathered.
    template <class F>
    std::future<std::vector<RemoteReply>> OnceCamerasHaveStopped(F inside) {
        const int closed = listener_->Closed();
        return std::async(std::launch::async, [this, inside, closed] {
            std::vector<RemoteReply> answers;
            const auto deadline = std::chrono::steady_clock::now() + 120s;
            while (listener_->Closed() < closed + kStoppedFirst &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(2ms);
            inside(answers);
            vdl::platform::MainThread::Wake();
            return answers;
        });
    }

    // A binary request on a new connection, answered while the stop (the wait window, or the
    // close's stop with cameras still connected) is still under way.
    RemoteReply Ask(std::int32_t code) {
        const auto begin = std::chrono::steady_clock::now();
        vdl::remote::test::Client c(binary_port_);
        RemoteReply a;
        a.connection =
            c.Connected() ? "connected" : std::string("connect: ") + std::strerror(errno);
        c.Send(vdl::remote::test::BinaryRequest(code, "viewer", "Secret"));
        a.status = vdl::remote::test::ReadStatus(c, false);
        if (a.status == 0) a.connection += std::string(", read: ") + std::strerror(errno);
        a.took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - begin);
        a.inside_stop = listener_->Open() > 0;
        return a;
    }

    // After the stop no camera runs nor connects, also once a camera restarted inside the stop
    // would have come back after its reconnect pause.
    void ExpectNothingRunsAfterTheStop(vdl::engine::twebcammanager& m) {
        EXPECT_EQ(m.RunningCount(), 0);
        const int accepted = listener_->Accepted();
        const auto pause = std::chrono::milliseconds(vdl::engine::tstreamthread::kReconnectSteps *
                                                     vdl::engine::tstreamthread::ReconnectStepMs);
        WaitUntil([] { return false; }, pause + 2s);
        EXPECT_EQ(m.RunningCount(), 0);
        EXPECT_EQ(listener_->Accepted(), accepted) << "cameras connected again after the stop";
        EXPECT_TRUE(WaitUntil([&] { return listener_->Open() == 0; }, 10s))
            << listener_->Open() << " connections still open";
    }

    static void ExpectAnsweredInsideTheStop(const std::vector<RemoteReply>& answers,
                                            std::size_t n) {
        ASSERT_EQ(answers.size(), n);
        for (const RemoteReply& a : answers) {
            // A start-all that does nothing answers as one that started: done.
            EXPECT_EQ(a.status, vdl::remote::RemoteStatusOk) << a.connection;
            EXPECT_LT(a.took, 5s);
            EXPECT_TRUE(a.inside_stop) << "the stop had ended before the answer";
        }
    }

    WaitWindowStateView view_;
    vdl::testing::ScriptedPrompter prompter_;
    vdl::ui::testkit::FakeAlarmWindow alarm_window_;
    vdl::ui::testkit::FakeAlarmSound alarm_sound_;
    std::unique_ptr<SilentListener> listener_;
    std::unique_ptr<Station> station_;
    int binary_port_ = 0;
    int saved_watchdog_ = 0;
};

// "Pysäytä kaikki kamerat" (F4) while a remote viewer sends start all, stop all and start all
// again: each is served inside the stop, and the stop still ends with every camera stopped.
TEST_F(StationStopStartTest, RemoteStartAllInsideTheOperatorsStopStartsNothing) {
    Station& s = StartStation();
    auto client = OnceCamerasHaveStopped([this](std::vector<RemoteReply>& answers) {
        for (std::int32_t code :
             {vdl::remote::kCmdStartAll, vdl::remote::kCmdStopAll, vdl::remote::kCmdStartAll})
            answers.push_back(Ask(code));
    });
    s.Commands().ToolButton9Click();
    EXPECT_FALSE(s.Context().Stopping);
    ASSERT_TRUE(WaitUntil([&] { return client.wait_for(0s) == std::future_status::ready; }, 60s));
    ExpectAnsweredInsideTheStop(client.get(), 3);
    ExpectNothingRunsAfterTheStop(*s.WebcamManager());
    EXPECT_FALSE(s.Context().StartAllRunning);
    s.FormClose();
}

// The failover takes over while the operator's stop runs: the stop ends with every camera
// stopped, and then the station, ONLINE now, starts them all.
TEST_F(StationStopStartTest, GoingOnlineInsideTheStopStartsEveryCameraAfterIt) {
    Station& s = StartStation();
    auto online = OnceCamerasHaveStopped([&s](std::vector<RemoteReply>& answers) {
        vdl::platform::MainThread::Run([&] {
            s.Failover().BecomeOnline();
            answers.push_back({vdl::remote::RemoteStatusOk, 0ms, s.Context().Stopping.load()});
        });
    });
    const int before = listener_->Accepted();
    s.Commands().ToolButton9Click();
    ASSERT_TRUE(WaitUntil([&] { return online.wait_for(0s) == std::future_status::ready; }, 60s));
    const auto served = online.get();
    ASSERT_EQ(served.size(), 1u);
    EXPECT_TRUE(served[0].inside_stop) << "the takeover came after the stop";
    EXPECT_EQ(view_.caption, "Vardolin Professional : ONLINE");
    EXPECT_EQ(s.WebcamManager()->RunningCount(), kSilentCameras);
    // All 64 connect afresh, none of them left over from inside the stop.
    EXPECT_TRUE(WaitUntil([&] { return listener_->Accepted() >= before + kSilentCameras; }, 120s))
        << listener_->Accepted() - before << " connections";
    EXPECT_TRUE(WaitUntil([&] { return listener_->Open() == kSilentCameras; }, 30s))
        << listener_->Open() << " connections open";
    s.FormClose();
}

// The close stops the cameras too: a remote start-all and a takeover served while it waits for
// them start nothing, and no camera runs once the close has stopped them.
TEST_F(StationStopStartTest, StartAllAndGoingOnlineInsideTheCloseStartNothing) {
    Station& s = StartStation();
    auto inside = OnceCamerasHaveStopped([this, &s](std::vector<RemoteReply>& answers) {
        answers.push_back(Ask(vdl::remote::kCmdStartAll));
        vdl::platform::MainThread::Run([&] { s.Failover().BecomeOnline(); });
        answers.push_back(Ask(vdl::remote::kCmdStartAll));
    });
    // The managers outlive the close's stop until the loops would have returned.
    s.FormClose(Station::FreeTime::AfterLoops);
    ASSERT_TRUE(WaitUntil([&] { return inside.wait_for(0s) == std::future_status::ready; }, 60s));
    ExpectAnsweredInsideTheStop(inside.get(), 2);
    EXPECT_NE(view_.caption, "Vardolin Professional : ONLINE");
    ExpectNothingRunsAfterTheStop(*s.WebcamManager());
    s.FinishClose();
}

}  // namespace
