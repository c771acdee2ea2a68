// Many cameras at once: 256 type-0 cameras (motion-JPEG push over HTTP) on the real
// acquisition threads, frame road and kick, recording every frame (mode 0), fed at 10 frames
// per second each by one paced push server on 127.0.0.1 (a thread of this process; its CPU
// is taken out). Run it pinned to two cores (bench/cameras.sh does, on cores 6 and 7).
//
// Reported over a fixed window after every camera has delivered a frame:
//   served            frames the server handed to the sockets (a camera that has not taken
//                     the previous one yet skips a tick: that frame is not served)
//   recorded          frames the station delivered and recorded
//   recorded_pct      recorded against served
//   cpu_ms_per_frame  the station's CPU (process minus the server thread) per recorded frame
//   cores_used        the same CPU over the window: how many cores the station kept busy
//   floor_ms_per_frame the quarter-size decode of the same pictures alone, per frame: the
//                     least a station that compares every frame can spend
//
// Every loop is bounded: the window is fixed, the warm-up has a deadline, the server ends
// with the run.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "analysis/motiondetection.h"
#include "bench/benchcameras.h"
#include "bench/benchmain.h"
#include "bench/measure.h"
#include "bench/qtloop.h"
#include "bench/tempfolder.h"
#include "engine/camera/camerahost.h"
#include "engine/camera/tstreamthread.h"
#include "engine/camera/twebcam.h"
#include "engine/settings/tmaincontext.h"
#include "engine/supervision/camerasupervision.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::bench::ProcessCpuSeconds;
using vdl::bench::RunLoopFor;
using vdl::bench::ThreadCpuSeconds;
using vdl::engine::CameraFrame;
using vdl::engine::twebcam;
using vdl::engine::twebcamsettings;
using SteadyClock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// One thread serves every camera: each connection gets the stream head after its request
// and then one picture every 100 ms, as far as its socket takes it without blocking.
class PacedPushServer {
  public:
    PacedPushServer(std::vector<Bytes> pictures, std::chrono::seconds deadline)
        : pictures_(std::move(pictures)) {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_fd_, 512);
        socklen_t len = sizeof a;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, deadline] { Serve(SteadyClock::now() + deadline); });
    }
    ~PacedPushServer() {
        stop_ = true;
        thread_.join();
        for (auto& c : clients_) ::close(c.fd);
        ::close(listen_fd_);
    }
    int Port() const { return port_; }
    std::int64_t Served() const { return served_.load(); }
    double CpuSeconds() const { return cpu_seconds_.load(); }

  private:
    struct Client {
        int fd;
        bool streaming = false;
        std::string pending;
        std::size_t next = 0;
    };

    void Serve(SteadyClock::time_point deadline) {
        auto tick = SteadyClock::now();
        while (!stop_ && SteadyClock::now() < deadline) {
            for (;;) {
                const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK);
                if (fd < 0) break;
                clients_.push_back(Client{fd});
            }
            const bool due = SteadyClock::now() >= tick;
            if (due) tick += 100ms;
            for (auto& c : clients_) {
                if (!c.streaming) {
                    char request[4096];
                    if (::recv(c.fd, request, sizeof request, 0) > 0) {
                        c.streaming = true;
                        c.pending =
                            "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace;"
                            "boundary=ffmpeg\r\n\r\n";
                    }
                } else if (due && c.pending.empty()) {
                    const Bytes& pic = pictures_[c.next++ % pictures_.size()];
                    c.pending = "--ffmpeg\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                                std::to_string(pic.size()) + "\r\n\r\n";
                    c.pending.append(reinterpret_cast<const char*>(pic.data()), pic.size());
                    c.pending += "\r\n";
                    ++served_;
                }
                while (!c.pending.empty()) {
                    const ssize_t k =
                        ::send(c.fd, c.pending.data(), c.pending.size(), MSG_NOSIGNAL);
                    if (k <= 0) break;
                    c.pending.erase(0, static_cast<std::size_t>(k));
                }
            }
            cpu_seconds_ = ThreadCpuSeconds();
            // Wake for the next tick, a new connection or a socket that takes more.
            std::vector<pollfd> fds{{listen_fd_, POLLIN, 0}};
            for (auto& c : clients_) {
                fds.push_back({c.fd, static_cast<short>(c.streaming && c.pending.empty()
                                                             ? 0
                                                             : (c.streaming ? POLLOUT : POLLIN)),
                               0});
            }
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                tick - SteadyClock::now());
            ::poll(fds.data(), fds.size(), static_cast<int>(std::max<std::int64_t>(0, wait.count())));
        }
        cpu_seconds_ = ThreadCpuSeconds();
    }

    std::vector<Bytes> pictures_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::vector<Client> clients_;  // server thread
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> served_{0};
    std::atomic<double> cpu_seconds_{0};
    std::thread thread_;
};

// CPU seconds per quarter-size decode of the pictures, on this thread.
double QuarterDecodeFloor(const std::vector<Bytes>& pictures) {
    constexpr int kRounds = 20;
    const double t0 = ThreadCpuSeconds();
    std::int64_t sink = 0;
    for (int r = 0; r < kRounds; ++r)
        for (const Bytes& p : pictures) sink += vdl::analysis::DecodeQuarter(p, false).width();
    benchmark::DoNotOptimize(sink);
    return (ThreadCpuSeconds() - t0) / (kRounds * static_cast<double>(pictures.size()));
}

void BM_ManyCameras(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto window = std::chrono::milliseconds(state.range(1));
    const std::vector<Bytes> pictures = vdl::bench::TestPictures("320x240");
    if (pictures.empty()) {
        state.SkipWithError("ffmpeg could not make the test pictures");
        return;
    }
    const double floor = QuarterDecodeFloor(pictures);
    for (auto _ : state) {
        vdl::bench::TempFolder dir("vdl-manycameras-bench");
        vdl::bench::StationHomeIn(dir.path());
        fs::create_directories(dir.path() / "cams");
        PacedPushServer server(pictures,
                               std::chrono::duration_cast<std::chrono::seconds>(window) + 120s);
        vdl::bench::BenchHost host;
        host.context.AutoTuneOff = true;
        vdl::engine::CameraSupervision supervision(host.context, host);
        supervision.SetKickEnabled(true);
        for (int i = 0; i < count; ++i) {
            auto rec = twebcamsettings::DefaultSettings("Kamera" + std::to_string(i));
            rec.SetAddress("127.0.0.1:" + std::to_string(server.Port()));
            rec.SetStreamPath("video.mjpg");
            rec.SetConnectionType(0);
            host.cameras.push_back(twebcam::CreateFromRecord(
                host, vdl::engine::tstreamthread::Factory(), rec, i, i,
                (dir.path() / "cams").string()));
            host.frames.push_back(0);
        }
        for (auto& c : host.cameras) c->Start(0);
        const auto deadline = SteadyClock::now() + 60s;
        while (!host.AllDelivered() && SteadyClock::now() < deadline) RunLoopFor(100ms);
        const bool warm = host.AllDelivered();
        RunLoopFor(1000ms);

        const std::int64_t served0 = server.Served();
        const std::int64_t f0 = host.TotalFrames();
        const double cpu0 = ProcessCpuSeconds();
        const double server0 = server.CpuSeconds();
        RunLoopFor(window);
        const double cpu = ProcessCpuSeconds() - cpu0 - (server.CpuSeconds() - server0);
        const auto frames = static_cast<double>(host.TotalFrames() - f0);
        const auto served = static_cast<double>(server.Served() - served0);

        supervision.SetKickEnabled(false);
        for (auto& c : host.cameras) c->Stop();
        host.cameras.clear();
        if (!warm) {
            state.SkipWithError("a camera delivered no frame within 60 s");
            return;
        }
        state.counters["served"] = served;
        state.counters["recorded"] = frames;
        state.counters["recorded_pct"] = served > 0 ? frames / served * 100 : 0;
        state.counters["cpu_ms_per_frame"] = frames > 0 ? cpu / frames * 1e3 : 0;
        state.counters["cores_used"] =
            cpu / std::chrono::duration<double>(window).count();
        state.counters["floor_ms_per_frame"] = floor * 1e3;
    }
}

// cameras, window in ms
BENCHMARK(BM_ManyCameras)
    ->Args({256, 15000})
    ->ArgNames({"cams", "ms"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return vdl::bench::RunBenchmarks(argc, argv);
}
