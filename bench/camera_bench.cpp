// Whole cameras at work: type-0 cameras (motion-JPEG push over HTTP) on the real acquisition
// thread and frame road, a main thread running Qt's event loop with the real kick
// (CameraSupervision), and local servers on 127.0.0.1.
//
// BM_OneCameraFlatOut: one camera fed as fast as a local push server can loop twenty testsrc2
// pictures, so the thread runs flat out: frames per second and CPU seconds per 1000 frames
// (the whole process minus the server's own thread).
//
// BM_Cameras: N cameras, each on its own `ffmpeg -re ... -f mpjpeg -listen 1` server at 10
// frames per second, for a fixed window. Reported: frames per second over all cameras, CPU
// per camera (process CPU over the window; the ffmpeg servers are other processes), the
// main thread's CPU per delivered frame (everything it did: hand-offs, the kicks, the
// event loop), its heap allocations per delivered frame (none of the cameras is on screen),
// and the wall time it spent serving hand-offs per delivered frame, and the
// round trip of a probe hand-off sent every 5 ms by a worker of the bench for 5 s after the
// window while the cameras run (worker -> main -> worker, through the very queue the camera
// threads use). VDL_BENCH_FEED_CORES puts the ffmpeg servers on cores of their own.
//
// Auto-tune is off (the operator's setting), so the pacing delay does not slow the cameras:
// their pace is the stream's and the kick's. The argument mode is the recording mode:
// 254 compares every frame and records on motion, 0 records every frame, 255 only monitors.
//
// Every loop is bounded: the window is fixed, servers stop with it or on their own deadline,
// and a camera that never delivers a frame ends the run with an error after the warm-up.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include "bench/benchcameras.h"
#include "bench/benchmain.h"
#include "bench/measure.h"
#include "bench/qtloop.h"
#include "bench/tempfolder.h"
#include "engine/camera/camerahost.h"
#include "engine/supervision/camerasupervision.h"
#include "engine/settings/tmaincontext.h"
#include "engine/camera/tstreamthread.h"
#include "engine/camera/twebcam.h"
#include "engine/camera/twebcamsettings.h"
#include "platform/thread/mainthread.h"
#include "testing/peerprocess.h"
#include "testing/localpeers.h"

namespace {

using vdl::bench::BenchHost;
using vdl::bench::Percentile;
using vdl::bench::ProcessCpuSeconds;
using vdl::bench::RunLoopFor;
using vdl::bench::ThreadCpuSeconds;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::engine::CameraFrame;
using vdl::engine::twebcam;
using vdl::engine::twebcamsettings;
using SteadyClock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// ---- Measuring ----------------------------------------------------------------------------

// The application times what the main thread spends serving hand-offs: the queue posts its
// wake-up to the application object as a queued call, and nothing else in this program does.
class TimingApp : public QCoreApplication {
  public:
    using QCoreApplication::QCoreApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (receiver != this || event->type() != QEvent::MetaCall) {
            return QCoreApplication::notify(receiver, event);
        }
        const auto t0 = SteadyClock::now();
        const bool r = QCoreApplication::notify(receiver, event);
        serve_ns +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - t0).count();
        return r;
    }
    std::int64_t serve_ns = 0;  // main thread only
};

TimingApp* App() {
    return static_cast<TimingApp*>(QCoreApplication::instance());
}

// Context switches of the whole process so far, voluntary and involuntary.
long ContextSwitches() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw + u.ru_nivcsw;
}

// Heap allocations made on the thread that counts them (the main thread, over the window):
// a frame of a camera nobody looks at should need none there. Left out under the address
// sanitizer, which keeps its own allocator.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VDL_BENCH_NO_ALLOC_COUNT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VDL_BENCH_NO_ALLOC_COUNT 1
#endif
thread_local bool t_count_allocations = false;
std::atomic<std::int64_t> g_counted_allocations{0};

}  // namespace

#ifndef VDL_BENCH_NO_ALLOC_COUNT
void* operator new(std::size_t n) {
    if (t_count_allocations) g_counted_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace {

// ---- Servers ------------------------------------------------------------------------------

// A motion-JPEG push server on 127.0.0.1 looping pictures to one client as fast as the
// socket takes them, until Stop, the client leaving, or its own deadline.
class LoopPushServer {
  public:
    LoopPushServer(std::vector<Bytes> pictures, std::chrono::seconds deadline)
        : pictures_(std::move(pictures)) {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, deadline] { Serve(SteadyClock::now() + deadline); });
    }
    ~LoopPushServer() {
        stop_ = true;
        thread_.join();
        ::close(listen_fd_);
    }
    int Port() const { return port_; }
    double CpuSeconds() const { return cpu_seconds_.load(); }

  private:
    void Serve(SteadyClock::time_point deadline) {
        int fd = -1;
        while (fd < 0 && !stop_ && SteadyClock::now() < deadline) {
            pollfd p{listen_fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) fd = ::accept(listen_fd_, nullptr, nullptr);
        }
        if (fd >= 0) {
            timeval tv{0, 100000};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            // The request itself does not matter: any GET gets the stream.
            char request[4096];
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) > 0) (void)::recv(fd, request, sizeof request, 0);
            Send(fd,
                 "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=ffmpeg"
                 "\r\n\r\n");
            std::size_t i = 0;
            while (!stop_ && SteadyClock::now() < deadline) {
                const Bytes& pic = pictures_[i++ % pictures_.size()];
                const std::string head =
                    "--ffmpeg\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                    std::to_string(pic.size()) + "\r\n\r\n";
                if (!Send(fd, head) || !Send(fd, pic.data(), pic.size()) || !Send(fd, "\r\n"))
                    break;
                cpu_seconds_ = ThreadCpuSeconds();
            }
            ::close(fd);
        }
        cpu_seconds_ = ThreadCpuSeconds();
    }
    bool Send(int fd, const std::string& s) { return Send(fd, s.data(), s.size()); }
    bool Send(int fd, const void* data, std::size_t n) {
        const auto* p = static_cast<const char*>(data);
        while (n > 0) {
            if (stop_) return false;
            const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
            if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
            if (k <= 0) return false;
            p += k;
            n -= static_cast<std::size_t>(k);
        }
        return true;
    }

    std::vector<Bytes> pictures_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<double> cpu_seconds_{0};
    std::thread thread_;
};

// ffmpeg's own motion-JPEG server: testsrc2 at 10 frames per second in real time, to one
// client. Killed with the run; -t bounds it even if the bench dies first. Started with fork
// and exec (the test kit's peer) rather than QProcess: a QProcess puts its pipes and its
// process descriptor into the main thread's event loop, and the main thread's time per frame
// would then count the bench's own watchers in every wake-up.
// The cameras' scene: testsrc2 moves all the time; VDL_BENCH_SCENE=still shows colour bars
// that never change (a camera over a quiet scene, where recording on motion records nothing).
std::string CameraScene() {
    const char* scene = std::getenv("VDL_BENCH_SCENE");
    if (scene != nullptr && std::string(scene) == "still") return "smptebars=size=640x480:rate=10";
    return "testsrc2=size=640x480:rate=10";
}

// The servers' command: ffmpeg, or under VDL_BENCH_FEED_CORES=2-5 ffmpeg through taskset on
// those cores, away from the cores the station is measured on.
std::vector<std::string> FeedCommand(int port, int seconds) {
    std::vector<std::string> args{"-hide_banner", "-loglevel", "quiet", "-re",
                                  "-f",           "lavfi",     "-t",    std::to_string(seconds),
                                  "-i",           CameraScene(), "-f",  "mpjpeg",
                                  "-listen",      "1",
                                  "http://127.0.0.1:" + std::to_string(port) + "/"};
    if (const char* cores = std::getenv("VDL_BENCH_FEED_CORES"); cores && *cores) {
        args.insert(args.begin(), {"-c", cores, "ffmpeg"});
    }
    return args;
}

class FfmpegCamera {
  public:
    FfmpegCamera(int port, int seconds)
        : process_(std::getenv("VDL_BENCH_FEED_CORES") ? "taskset" : "ffmpeg",
                   FeedCommand(port, seconds)) {}
    bool Running() { return process_.Running(); }

  private:
    vdl::testing::PeerProcess process_;
};

// ---- The station's side -------------------------------------------------------------------

// A station home and camera folders of its own, removed afterwards.
class Station {
  public:
    Station() {
        vdl::bench::StationHomeIn(dir_.path());
        fs::create_directories(dir_.path() / "cams");
        host.context.AutoTuneOff = true;
        supervision = std::make_unique<vdl::engine::CameraSupervision>(host.context, host);
    }
    ~Station() {
        supervision->SetKickEnabled(false);
        for (auto& c : host.cameras) c->Stop();
        host.cameras.clear();
        supervision.reset();
    }
    void AddCamera(int port, int mode) {
        const int index = static_cast<int>(host.cameras.size());
        twebcamsettings rec = twebcamsettings::DefaultSettings("Kamera" + std::to_string(index));
        rec.SetAddress("127.0.0.1:" + std::to_string(port));
        rec.SetStreamPath("video.mjpg");
        rec.SetConnectionType(0);
        rec.SetPostAlarmSeconds(10);
        auto cam = twebcam::CreateFromRecord(host, vdl::engine::tstreamthread::Factory(), rec,
                                             index, index, (dir_.path() / "cams").string());
        host.cameras.push_back(std::move(cam));
        host.frames.push_back(0);
        host.cameras.back()->Start(mode);
    }
    void StartKicking() { supervision->SetKickEnabled(true); }
    std::uintmax_t RecordedBytes() const {
        std::uintmax_t n = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dir_.path() / "cams", ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec) && it->path().extension() == ".mjpg")
                n += it->file_size(ec);
        }
        return n;
    }

    BenchHost host;
    std::unique_ptr<vdl::engine::CameraSupervision> supervision;

  private:
    vdl::bench::TempFolder dir_{"vdl-camera-bench"};  // removed after the cameras are gone
};

// Waits (serving the loop) until every camera has delivered a frame, at most timeout.
bool WarmUp(Station& st, std::chrono::milliseconds timeout) {
    const auto deadline = SteadyClock::now() + timeout;
    while (!st.host.AllDelivered() && SteadyClock::now() < deadline) RunLoopFor(50ms);
    return st.host.AllDelivered();
}

// ---- (a) one camera flat out --------------------------------------------------------------

void BM_OneCameraFlatOut(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const auto window = std::chrono::milliseconds(state.range(1));
    static const std::vector<Bytes> pictures = vdl::bench::TestPictures("640x480");
    if (pictures.empty()) {
        state.SkipWithError("ffmpeg could not make the test pictures");
        return;
    }
    for (auto _ : state) {
        LoopPushServer server(pictures,
                              std::chrono::duration_cast<std::chrono::seconds>(window) + 30s);
        Station st;
        st.StartKicking();
        st.AddCamera(server.Port(), mode);
        if (!WarmUp(st, 10s)) {
            state.SkipWithError("no frame from the local push server");
            return;
        }
        const std::int64_t f0 = st.host.TotalFrames();
        const double cpu0 = ProcessCpuSeconds();
        const double server_cpu0 = server.CpuSeconds();
        const auto t0 = SteadyClock::now();
        RunLoopFor(window);
        const double wall = std::chrono::duration<double>(SteadyClock::now() - t0).count();
        const double cpu = ProcessCpuSeconds() - cpu0;
        // The server's thread belongs to this process: its share of the window is taken out.
        const double server_cpu = server.CpuSeconds() - server_cpu0;
        const auto frames = static_cast<double>(st.host.TotalFrames() - f0);
        state.counters["fps"] = frames / wall;
        state.counters["cpu_s_per_1000"] = frames > 0 ? (cpu - server_cpu) / frames * 1000 : 0;
        state.counters["server_cpu_s"] = server_cpu;
        state.counters["frames"] = frames;
        state.counters["rec_MB"] = static_cast<double>(st.RecordedBytes()) / 1e6;
    }
}

// ---- (b) and (c): many cameras at 10 frames per second ------------------------------------

constexpr std::chrono::milliseconds kProbeWindow{5000};

void BM_Cameras(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    const auto window = std::chrono::milliseconds(state.range(2));
    const int server_seconds = static_cast<int>(window.count() / 1000) + 60;
    for (auto _ : state) {
        std::vector<std::unique_ptr<FfmpegCamera>> servers;
        std::vector<int> ports;
        for (int i = 0; i < count; ++i) {
            ports.push_back(vdl::testing::FreeLocalPort());
            servers.push_back(std::make_unique<FfmpegCamera>(ports.back(), server_seconds));
        }
        // Let the servers listen before the cameras knock (a refused camera waits 5 s).
        RunLoopFor(1500ms);
        Station st;
        st.StartKicking();
        for (int port : ports) st.AddCamera(port, mode);
        if (!WarmUp(st, 30s)) {
            state.SkipWithError("a camera delivered no frame within 30 s");
            return;
        }
        RunLoopFor(1000ms);

        // The window measured: the cameras alone.
        const std::int64_t f0 = st.host.TotalFrames();
        const long switches0 = ContextSwitches();
        const double cpu0 = ProcessCpuSeconds();
        const double main0 = ThreadCpuSeconds();
        const std::int64_t serve0 = App()->serve_ns;
        const std::int64_t allocations0 = g_counted_allocations.load();
        const auto t0 = SteadyClock::now();
        t_count_allocations = true;
        RunLoopFor(window);
        t_count_allocations = false;
        const auto allocations = static_cast<double>(g_counted_allocations.load() - allocations0);
        const double wall = std::chrono::duration<double>(SteadyClock::now() - t0).count();
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double main_cpu = ThreadCpuSeconds() - main0;
        const long switches = ContextSwitches() - switches0;
        const double serve = static_cast<double>(App()->serve_ns - serve0) / 1e3;
        const auto frames = static_cast<double>(st.host.TotalFrames() - f0);

        // Then, for a few seconds more, a probe worker hands off every 5 ms through the same
        // queue as the cameras (its own wake-ups are kept out of the figures above).
        std::atomic<bool> probing{true};
        std::atomic<bool> probe_done{false};
        std::vector<double> round_trips;
        std::thread probe([&] {
            const auto stop_at = SteadyClock::now() + kProbeWindow + 5s;
            while (probing && SteadyClock::now() < stop_at) {
                const auto p0 = SteadyClock::now();
                try {
                    vdl::platform::MainThread::Run([] {});
                } catch (const std::exception&) {
                    break;
                }
                round_trips.push_back(
                    std::chrono::duration<double, std::micro>(SteadyClock::now() - p0).count());
                std::this_thread::sleep_for(5ms);
            }
            probe_done = true;
            vdl::platform::MainThread::Wake();
        });
        RunLoopFor(kProbeWindow);
        probing = false;
        // The probe may be inside a hand-off: serve until it is out.
        vdl::platform::MainThread::WaitServing([&] { return probe_done.load(); }, 5000ms);
        probe.join();

        bool all_running = true;
        for (auto& s : servers) all_running = all_running && s->Running();
        state.counters["fps_total"] = frames / wall;
        state.counters["cpu_pct_per_cam"] = cpu / wall / count * 100;
        state.counters["cpu_ms_per_frame"] = frames > 0 ? cpu / frames * 1e3 : 0;
        state.counters["main_cpu_us_per_frame"] = frames > 0 ? main_cpu / frames * 1e6 : 0;
        state.counters["serve_us_per_frame"] = frames > 0 ? serve / frames : 0;
        state.counters["main_allocs_per_frame"] = frames > 0 ? allocations / frames : 0;
        state.counters["probe_p50_us"] = Percentile(round_trips, 0.5);
        state.counters["probe_p99_us"] = Percentile(round_trips, 0.99);
        state.counters["servers_ok"] = all_running ? 1 : 0;
        // Every thread of the process, voluntary and involuntary.
        state.counters["switches_per_frame"] = frames > 0 ? static_cast<double>(switches) / frames : 0;
    }
}

// mode, window in ms
BENCHMARK(BM_OneCameraFlatOut)
    ->ArgsProduct({{254, 0}, {5000}})
    ->ArgNames({"mode", "ms"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// cameras, mode, window in ms
BENCHMARK(BM_Cameras)
    ->ArgsProduct({{16, 64}, {254, 0}, {20000}})
    ->ArgNames({"cams", "mode", "ms"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    TimingApp app(argc, argv);
    return vdl::bench::RunBenchmarks(argc, argv);
}
