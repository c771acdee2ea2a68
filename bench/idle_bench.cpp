// What cameras cost while nothing happens: connected cameras whose cameras send nothing.
// The real camera manager (tstreamthread::Factory()), its threads and the main thread's
// supervision (the kick that parked threads ask for) run against fake cameras on 127.0.0.1, under Qt's event
// loop, for a fixed window after every camera has delivered its one picture.
//
// BM_IdleRawTcp: raw TCP cameras (type 2 Lumivex, 4 Didiv, 8 Hawking). Each fake camera
// completes the login, sends one picture and then stays connected and silent. The drivers of
// types 4 and 8 pump their thread's loop in 1 ms slices, type 2 in 10 ms slices.
//
// BM_IdleMainThread: type-0 cameras (motion-JPEG push over HTTP) against fake push servers
// that send the header and one picture and then stay connected and silent. What counts here
// is the main thread: the kicks (none while no camera delivers) and the auto-tune tick.
//
// Reported per window, as CPU percent of one core (100 = a whole core):
//   proc_pct     the whole process (getrusage)
//   main_pct     the main thread, by its own CPU clock (CLOCK_THREAD_CPUTIME_ID)
//   station_pct  the station's other threads (the camera threads), from /proc/self/task
//   fake_pct     the fake cameras' threads (they wait in 10 ms poll slices)
//   wakeups_s    voluntary context switches per second of the station's other threads
// and the checks that the window was really idle: frames in the window (0 expected) and
// reconnects (connections beyond the first per camera; 0 expected). BM_IdleMainThread also
// gives the kick requests per second and the main thread's CPU per request (everything the
// main thread did in the window, divided by the ticks).
//
// Every loop is bounded: the window is fixed, the warm-up has a deadline, and the fake
// cameras give up on their own after a minute.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QTimer>

#include "bench/gradientpicture.h"
#include "bench/benchmain.h"
#include "bench/measure.h"
#include "bench/qtloop.h"
#include "bench/tempfolder.h"
#include "engine/supervision/camerasupervision.h"
#include "engine/settings/tmaincontext.h"
#include "engine/camera/tstreamthread.h"
#include "engine/camera/twebcam.h"
#include "engine/manager/twebcammanager.h"
#include "platform/jpeg.h"
#include "platform/thread/mainthread.h"
#include "testing/fakerawcameras.h"
#include "testing/fakeserver.h"

namespace {

using vdl::bench::ProcessCpuSeconds;
using vdl::bench::RunLoopFor;
using vdl::bench::ThreadCpuSeconds;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::engine::CameraFrame;
using vdl::engine::twebcammanager;
using vdl::engine::twebcamsettings;
using vdl::testing::FakeConnection;
using vdl::testing::FakeServer;
using SteadyClock = std::chrono::steady_clock;

// Only monitors: nothing is written while the cameras idle.
constexpr int kModeMonitor = 255;
// A fake camera holds its silent connection at most this long.
constexpr auto kStallBound = 60000ms;

// ---- Measuring ----------------------------------------------------------------------------

int Tid() {
    return static_cast<int>(syscall(SYS_gettid));
}

struct TaskTimes {
    double cpu_seconds = 0;
    long voluntary_switches = 0;
};

// CPU time (nanoseconds from schedstat where the kernel has it, else clock ticks from stat)
// and voluntary context switches of one thread of this process.
TaskTimes ReadTask(int tid) {
    TaskTimes t;
    const std::string dir = "/proc/self/task/" + std::to_string(tid);
    if (std::ifstream ss(dir + "/schedstat"); ss) {
        unsigned long long ns = 0;
        if (ss >> ns) t.cpu_seconds = static_cast<double>(ns) / 1e9;
    } else if (std::ifstream st(dir + "/stat"); st) {
        std::string all((std::istreambuf_iterator<char>(st)), std::istreambuf_iterator<char>());
        // Fields after the command name (which may hold spaces): utime is the 12th, stime the
        // 13th of them.
        std::istringstream rest(all.substr(all.rfind(')') + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 1; i <= 13 && rest >> field; ++i) {
            if (i == 12) utime = std::stoull(field);
            if (i == 13) stime = std::stoull(field);
        }
        t.cpu_seconds =
            static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    if (std::ifstream status(dir + "/status"); status) {
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                t.voluntary_switches = std::stol(line.substr(line.find(':') + 1));
        }
    }
    return t;
}

std::set<int> Tasks() {
    std::set<int> out;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d)) {
            if (e->d_name[0] != '.') out.insert(std::atoi(e->d_name));
        }
        closedir(d);
    }
    return out;
}

TaskTimes SumTasks(const std::set<int>& tids) {
    TaskTimes sum;
    for (int tid : tids) {
        const TaskTimes t = ReadTask(tid);
        sum.cpu_seconds += t.cpu_seconds;
        sum.voluntary_switches += t.voluntary_switches;
    }
    return sum;
}

std::string SmallJpeg() {
    const auto bytes = vdl::platform::EncodeJpeg(vdl::bench::GradientPicture(320, 240), 80);
    return std::string(bytes.begin(), bytes.end());
}

// ---- Fake cameras ---------------------------------------------------------------------------

// The fake cameras' threads: whatever thread runs a script says so here, so its CPU time is
// kept apart from the station's.
class FakeThreads {
  public:
    FakeServer::Script Wrap(FakeServer::Script script) {
        return [this, script = std::move(script)](FakeConnection& c) {
            {
                std::lock_guard lk(mu_);
                tids_.insert(Tid());
            }
            script(c);
        };
    }
    void AddAll(const std::set<int>& tids) {
        std::lock_guard lk(mu_);
        tids_.insert(tids.begin(), tids.end());
    }
    std::set<int> Get() const {
        std::lock_guard lk(mu_);
        return tids_;
    }

  private:
    mutable std::mutex mu_;
    std::set<int> tids_;
};

// A motion-JPEG push camera: answers any request with the stream header, one picture and the
// start of the next, then holds the connection silent until the station closes it.
FakeServer::Script OnePicturePushScript(std::string jpeg) {
    return [jpeg = std::move(jpeg)](FakeConnection& c) {
        if (!c.ReadUntil("\r\n\r\n", 10000ms)) return;
        const std::string head =
            "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=frame\r\n\r\n";
        const std::string part = "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                                 std::to_string(jpeg.size()) + "\r\n\r\n" + jpeg + "\r\n";
        // A picture ends where the next one starts: the start of a second picture that never
        // comes completes the first.
        const std::string next = "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                                 std::to_string(jpeg.size()) + "\r\n\r\n\xFF\xD8\xFF";
        if (!c.Send(head + part + next)) return;
        c.WaitForPeerClose(kStallBound);
    };
}

// ---- The station ----------------------------------------------------------------------------

class Station {
  public:
    Station() {
        vdl::bench::StationHomeIn(dir_.path());
        fs::create_directories(dir_.path() / "cams");
        // The window must not end a connection for its silence: the watchdog of the threads
        // made from here on waits longer than any window.
        saved_watchdog_ = vdl::engine::tstreamthread::WatchdogIntervalMs.exchange(120000);
        context.AutoTuneOff = true;
        manager =
            std::make_unique<twebcammanager>(context, (dir_.path() / "cams").string(), context.Extra1,
                                             context.Config, vdl::engine::tstreamthread::Factory());
        manager->ThumbnailsOn = false;
        manager->OnFrame = [this](const CameraFrame&) { ++frames; };
        supervision = std::make_unique<vdl::engine::CameraSupervision>(context, *manager);
        supervision->SetKickEnabled(true);
    }
    ~Station() {
        supervision->SetKickEnabled(false);
        manager->StopAll();
        manager.reset();
        supervision.reset();
        vdl::engine::tstreamthread::WatchdogIntervalMs = saved_watchdog_;
    }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    void AddRawCamera(int type, int port) {
        twebcamsettings rec = manager->DefaultSettings();
        rec.SetAddress("127.0.0.1");
        rec.SetVideoPort(port);
        rec.SetConnectionType(type);
        manager->StartCamera(manager->AddCamera(rec), kModeMonitor);
    }
    void AddPushCamera(int port) {
        twebcamsettings rec = manager->DefaultSettings();
        rec.SetAddress("127.0.0.1:" + std::to_string(port));
        rec.SetStreamPath("video.mjpg");
        rec.SetConnectionType(0);
        manager->StartCamera(manager->AddCamera(rec), kModeMonitor);
    }
    // Serves the loop until `want` frames have arrived, at most timeout.
    bool WarmUp(std::int64_t want, std::chrono::milliseconds timeout) {
        const auto deadline = SteadyClock::now() + timeout;
        while (frames < want && SteadyClock::now() < deadline) RunLoopFor(50ms);
        return frames >= want;
    }

    vdl::engine::tmaincontext context;
    std::unique_ptr<twebcammanager> manager;
    std::unique_ptr<vdl::engine::CameraSupervision> supervision;
    std::int64_t frames = 0;  // main thread
    // Kick requests the parked camera threads posted.
    std::int64_t Kicks() const { return static_cast<std::int64_t>(context.Kick.Posted()); }

  private:
    vdl::bench::TempFolder dir_{"vdl-idle-bench"};  // removed after the cameras are gone
    int saved_watchdog_ = 0;
};

struct Window {
    double wall = 0;
    double proc = 0;
    double main = 0;
    double station = 0;
    double fake = 0;
    long station_switches = 0;
};

// Measures one window of Qt's loop. The station's other threads are every thread that is
// neither the main thread, one of `before` (present before the station started) nor a fake
// camera's.
Window Measure(std::chrono::milliseconds window, const std::set<int>& before,
               const FakeThreads& fake) {
    const int main_tid = Tid();
    const auto split = [&](std::set<int>& station, std::set<int>& fakes) {
        const std::set<int> fake_now = fake.Get();
        for (int tid : Tasks()) {
            if (tid == main_tid || before.count(tid) != 0) continue;
            (fake_now.count(tid) != 0 ? fakes : station).insert(tid);
        }
    };
    std::set<int> station, fakes;
    split(station, fakes);
    const TaskTimes station0 = SumTasks(station);
    const TaskTimes fake0 = SumTasks(fakes);
    const double proc0 = ProcessCpuSeconds();
    const double main0 = ThreadCpuSeconds();
    const auto t0 = SteadyClock::now();
    RunLoopFor(window);
    Window w;
    w.wall = std::chrono::duration<double>(SteadyClock::now() - t0).count();
    w.proc = ProcessCpuSeconds() - proc0;
    w.main = ThreadCpuSeconds() - main0;
    // The same threads as at the start: a thread that came or went meanwhile would skew the
    // sums (the reconnect count below says whether any did).
    const TaskTimes station1 = SumTasks(station);
    const TaskTimes fake1 = SumTasks(fakes);
    w.station = station1.cpu_seconds - station0.cpu_seconds;
    w.fake = fake1.cpu_seconds - fake0.cpu_seconds;
    w.station_switches = station1.voluntary_switches - station0.voluntary_switches;
    return w;
}

void Report(benchmark::State& state, const Window& w, std::int64_t frames_in_window,
            std::size_t reconnects, int cameras) {
    state.counters["proc_pct"] = w.proc / w.wall * 100;
    state.counters["main_pct"] = w.main / w.wall * 100;
    state.counters["station_pct"] = w.station / w.wall * 100;
    state.counters["fake_pct"] = w.fake / w.wall * 100;
    state.counters["per_cam_pct"] = cameras > 0 ? w.station / w.wall * 100 / cameras : 0;
    state.counters["wakeups_s"] = static_cast<double>(w.station_switches) / w.wall;
    state.counters["frames"] = static_cast<double>(frames_in_window);
    state.counters["reconnects"] = static_cast<double>(reconnects);
}

std::size_t Reconnects(const std::vector<std::unique_ptr<FakeServer>>& servers) {
    std::size_t extra = 0;
    for (const auto& s : servers) extra += s->ConnectionCount() > 1 ? s->ConnectionCount() - 1 : 0;
    return extra;
}

// ---- (1) raw TCP cameras --------------------------------------------------------------------

void BM_IdleRawTcp(benchmark::State& state) {
    const int n2 = static_cast<int>(state.range(0));
    const int n4 = static_cast<int>(state.range(1));
    const int n8 = static_cast<int>(state.range(2));
    const auto window = std::chrono::milliseconds(state.range(3));
    const int cameras = n2 + n4 + n8;
    const std::string jpeg = SmallJpeg();
    for (auto _ : state) {
        const std::set<int> before = Tasks();
        FakeThreads fake;
        vdl::testing::RawCameraOptions options;
        options.pictures = {jpeg};
        options.stall_after_pictures = true;
        std::vector<std::unique_ptr<FakeServer>> servers;
        std::vector<std::pair<int, int>> plan;  // type, port
        const auto add = [&](int type, int count, const FakeServer::Script& script) {
            for (int i = 0; i < count; ++i) {
                servers.push_back(std::make_unique<FakeServer>(fake.Wrap(script)));
                plan.emplace_back(type, servers.back()->Port());
            }
        };
        add(2, n2, vdl::testing::ImgHdrCameraScript(options));
        add(4, n4, vdl::testing::CtrlCameraScript(options));
        add(8, n8, vdl::testing::LengthCameraScript(options));
        // The servers' accepting threads are the fake cameras' too.
        std::set<int> acceptors;
        for (int tid : Tasks())
            if (tid != Tid() && before.count(tid) == 0) acceptors.insert(tid);
        fake.AddAll(acceptors);

        Station st;
        for (const auto& [type, port] : plan) st.AddRawCamera(type, port);
        if (!st.WarmUp(cameras, 20s)) {
            state.SkipWithError("a raw camera delivered no picture within 20 s");
            return;
        }
        // Whatever the last picture set going settles first.
        RunLoopFor(500ms);
        const std::int64_t f0 = st.frames;
        const Window w = Measure(window, before, fake);
        Report(state, w, st.frames - f0, Reconnects(servers), cameras);
    }
}

// ---- (2) the main thread with many running cameras ---------------------------------------

void BM_IdleMainThread(benchmark::State& state) {
    const int cameras = static_cast<int>(state.range(0));
    const auto window = std::chrono::milliseconds(state.range(1));
    const std::string jpeg = SmallJpeg();
    for (auto _ : state) {
        const std::set<int> before = Tasks();
        FakeThreads fake;
        std::vector<std::unique_ptr<FakeServer>> servers;
        for (int i = 0; i < cameras; ++i)
            servers.push_back(std::make_unique<FakeServer>(fake.Wrap(OnePicturePushScript(jpeg))));
        std::set<int> acceptors;
        for (int tid : Tasks())
            if (tid != Tid() && before.count(tid) == 0) acceptors.insert(tid);
        fake.AddAll(acceptors);

        Station st;
        for (const auto& s : servers) st.AddPushCamera(s->Port());
        if (!st.WarmUp(cameras, 30s)) {
            state.SkipWithError("a push camera delivered no picture within 30 s");
            return;
        }
        RunLoopFor(500ms);
        const std::int64_t f0 = st.frames;
        const std::int64_t k0 = st.Kicks();
        const Window w = Measure(window, before, fake);
        Report(state, w, st.frames - f0, Reconnects(servers), cameras);
        const auto kicks = static_cast<double>(st.Kicks() - k0);
        state.counters["kicks_s"] = kicks / w.wall;
        state.counters["main_us_per_kick"] = kicks > 0 ? w.main / kicks * 1e6 : 0;
    }
}

// cameras of type 2, 4 and 8, window in ms
BENCHMARK(BM_IdleRawTcp)
    ->Args({4, 16, 4, 15000})
    ->Args({16, 0, 0, 10000})
    ->Args({0, 16, 0, 10000})
    ->Args({0, 0, 16, 10000})
    ->ArgNames({"t2", "t4", "t8", "ms"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// cameras, window in ms
BENCHMARK(BM_IdleMainThread)
    ->Args({0, 15000})
    ->Args({64, 15000})
    ->ArgNames({"cams", "ms"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the status pictures need fonts
    return vdl::bench::RunBenchmarks(argc, argv);
}
