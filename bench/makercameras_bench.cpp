// The maker-library cameras on the real acquisition thread, the main thread running Qt's event
// loop, for a fixed window after the first frame.
//
// BM_ZorStream: a type-3 camera in stream mode on the tests' scripted Zor library (a 1080p
// testsrc2 picture per call), auto-tune off so the pacing wait is the camera's frame pause. Reported: fps,
// design_fps (a picture per 75 ms plus the pacing wait) and cpu_ms_frame (process CPU per
// delivered frame).
//
// BM_RtspType: one 1080p H.264 stream from the GStreamer RTSP server script, read by a type-6
// camera (the control's stream, decoded to a bitmap) and then by a type-23 camera (FFmpeg's
// RTSP read, its packets recorded as they come). Reported: fps and cpu_ms_frame for each.
#include <benchmark/benchmark.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QCoreApplication>

#include "bench/benchcameras.h"
#include "bench/benchmain.h"
#include "bench/measure.h"
#include "bench/qtloop.h"
#include "bench/runffmpeg.h"
#include "bench/tempfolder.h"
#include "engine/camera/tstreamthread.h"
#include "engine/tests/fakezor/fakezor.h"
#include "testing/localpeers.h"
#include "testing/peerprocess.h"

#include <dlfcn.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::bench::ProcessCpuSeconds;
using vdl::engine::twebcam;
using vdl::engine::twebcamsettings;

constexpr auto kWindow = 10s;

// Counts bitmap frames as delivered frames too: the control types hand bitmaps over.
class CountingHost final : public vdl::bench::BenchHost {
  public:
    void BitmapFrameArrived(const vdl::engine::CameraFrame& frame) override {
        ++frames[static_cast<std::size_t>(frame.index)];
    }
};

// One camera of the record in a station home of its own, started recording every frame.
class OneCamera {
  public:
    CountingHost host;

    explicit OneCamera(twebcamsettings rec) {
        vdl::bench::StationHomeIn(dir_.path());
        fs::create_directories(dir_.path() / "cams");
        host.context.AutoTuneOff = true;
        host.cameras.push_back(twebcam::CreateFromRecord(host, vdl::engine::tstreamthread::Factory(),
                                                         rec, 0, 0,
                                                         (dir_.path() / "cams").string()));
        host.frames.push_back(0);
        host.cameras.back()->Start(0);
        // The kick lets a thread parked after its frame go on, as in the station.
        supervision_ = std::make_unique<vdl::engine::CameraSupervision>(host.context, host);
        supervision_->SetKickEnabled(true);
    }
    ~OneCamera() {
        supervision_->SetKickEnabled(false);
        for (auto& c : host.cameras) c->Stop();
        host.cameras.clear();
        supervision_.reset();
    }
    // Waits for the first frame (false after 60 s), then measures the window: frames per
    // second and CPU milliseconds per frame.
    bool Measure(double& fps, double& cpu_ms_frame) {
        for (int i = 0; i < 600 && host.TotalFrames() == 0; ++i) vdl::bench::RunLoopFor(100ms);
        if (host.TotalFrames() == 0) return false;
        const auto f0 = host.TotalFrames();
        const double c0 = ProcessCpuSeconds();
        vdl::bench::RunLoopFor(kWindow);
        const double cpu = ProcessCpuSeconds() - c0;
        const auto frames = host.TotalFrames() - f0;
        fps = static_cast<double>(frames) / std::chrono::duration<double>(kWindow).count();
        cpu_ms_frame = frames > 0 ? cpu * 1000 / static_cast<double>(frames) : 0;
        return frames > 0;
    }

  private:
    vdl::bench::TempFolder dir_{"vdl-makerbench"};
    std::unique_ptr<vdl::engine::CameraSupervision> supervision_;
};

std::vector<std::uint8_t> Picture1080() {
    auto pictures = vdl::bench::TestPictures(QStringLiteral("1920x1080"));
    return pictures.empty() ? std::vector<std::uint8_t>{} : pictures.front();
}

void BM_ZorStream(benchmark::State& state) {
    const int pacing = static_cast<int>(state.range(0));
    setenv("VARDOLIN_ZOR_LIBRARY", VDL_FAKE_ZOR_LIBRARY, 1);
    void* zor = dlopen(VDL_FAKE_ZOR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    const auto picture = Picture1080();
    if (zor == nullptr || picture.empty()) {
        state.SkipWithError("no Zor library or no picture");
        return;
    }
    reinterpret_cast<FakeZorResetFn>(dlsym(zor, "FakeZorReset"))();
    reinterpret_cast<FakeZorSetPictureFn>(dlsym(zor, "FakeZorSetPicture"))(
        picture.data(), static_cast<std::uint32_t>(picture.size()), 0xffffffffu);
    double fps = 0, cpu_ms = 0;
    for (auto _ : state) {
        auto rec = twebcamsettings::DefaultSettings("Zor");
        rec.SetConnectionType(3);
        rec.SetAddress("127.0.0.1");
        rec.SetVideoPort(7000);
        rec.SetFramePause(pacing);
        OneCamera camera(rec);
        if (!camera.Measure(fps, cpu_ms)) {
            state.SkipWithError("the Zor camera delivered nothing");
            return;
        }
    }
    state.counters["fps"] = fps;
    state.counters["design_fps"] = 1000.0 / (75.0 + pacing);
    state.counters["cpu_ms_frame"] = cpu_ms;
}

BENCHMARK(BM_ZorStream)
    ->Arg(0)
    ->Arg(100)
    ->ArgNames({"frame_pause_ms"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The 1080p clip the RTSP server replays, made once with ffmpeg's test source.
fs::path Clip1080() {
    const fs::path clip = fs::temp_directory_path() / "vdl_makercameras_bench_1080p15.mkv";
    if (fs::exists(clip) && fs::file_size(clip) > 0) return clip;
    const fs::path part = clip.string() + ".part.mkv";
    vdl::bench::RunFfmpeg({"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           "testsrc2=size=1920x1080:rate=15", "-t", "30", "-c:v", "libx264",
                           "-preset", "veryfast", "-g", "30", "-b:v", "4M", "-pix_fmt", "yuv420p",
                           part.string()});
    fs::rename(part, clip);
    return clip;
}

void BM_RtspType(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const int port = vdl::testing::FreeLocalPort();
    vdl::testing::PeerProcess server(
        "/usr/bin/python3",
        {std::string(VDL_SOURCE_DIR) + "/engine/tests/peers/rtsp_server.py", std::to_string(port),
         "--clip", Clip1080().string()},
        vdl::testing::PeerProcess::Options{.output = vdl::testing::PeerProcess::Output::kCapture});
    if (!server.WaitForOutput("ready", 30s)) {
        state.SkipWithError("the RTSP server did not come up");
        return;
    }
    double fps = 0, cpu_ms = 0;
    for (auto _ : state) {
        auto rec = twebcamsettings::DefaultSettings("Rtsp");
        rec.SetConnectionType(type);
        if (type == 6) {
            rec.SetAddress("127.0.0.1");
            rec.SetStreamPath("rtsp://127.0.0.1:" + std::to_string(port) + "/test");
        } else {
            rec.SetAddress("127.0.0.1:" + std::to_string(port));
            rec.SetStreamPath("test");
        }
        OneCamera camera(rec);
        if (!camera.Measure(fps, cpu_ms)) {
            state.SkipWithError("the camera delivered nothing");
            return;
        }
    }
    state.counters["fps"] = fps;
    state.counters["cpu_ms_frame"] = cpu_ms;
}

BENCHMARK(BM_RtspType)
    ->Arg(6)
    ->Arg(23)
    ->ArgNames({"type"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return vdl::bench::RunBenchmarks(argc, argv);
}
