// CPU per 1080p H.264 camera at 15 frames per second, against a local GStreamer RTSP server
// replaying a recorded clip in real time (no encoding on the server side):
//
//   BM_Camera1080p: in one run, ffmpeg decoding the stream with one thread into nothing (the
//   decode floor: `ffmpeg -threads 1 -rtsp_transport tcp -i URL -f null -`), our RTSP getter
//   (type 23: every frame decoded into a 24-bit picture for the frame road, every packet
//   recorded into an .fmpg hour file) and our re-encoding getter (type 27: the same frames,
//   the recorded packets from libx264). The frame road's own work (motion, display) is not
//   part of the getter and is measured by framepipeline_bench.
//   BM_Station1080p: a whole type-23 camera of the station (acquisition thread, getter, frame
//   road with its hand-off to a Qt main loop, every packet recorded into the camera's hour
//   file, recording mode 0) beside the same decode floor, over the same frames.
//   BM_Recording1080p: the recording alone (packets read and written into an .fmpg file, no
//   decoding) beside `ffmpeg -rtsp_transport tcp -i URL -c copy -f null -`.
//
// Each side runs over the same number of frames from the opening of the stream, so set-up
// and probing count for both. CPU is user + system time: ffmpeg's from wait4, ours from
// getrusage of this process (the server is a child that is only reaped at the end). The
// counters are percent of one core per camera and the ratio ours / floor; run with
// --benchmark_repetitions=3 for medians. Needs ffmpeg and the GStreamer RTSP server (python3-gi).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "bench/benchmain.h"
#include "bench/measure.h"
#include "bench/qtloop.h"
#include "bench/tempfolder.h"
#include "engine/camera/camerahost.h"
#include "engine/camera/recordingwindow.h"
#include "engine/camera/tstreamthread.h"
#include "engine/camera/twebcam.h"
#include "engine/camera/twebcamsettings.h"
#include "engine/settings/tmaincontext.h"
#include "engine/streams/streamdecoder.h"
#include "engine/streams/trtspgetter.h"
#include "engine/streams/trtspgetterlibx.h"
#include "platform/clock.h"
#include "recordings/format/tmjpgwriter_ffmpeg.h"

extern char** environ;

namespace {

using vdl::bench::CpuSeconds;
using vdl::bench::ProcessCpuSeconds;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::engine::streams::StreamDecoder;
using vdl::engine::streams::VideoStream;

constexpr int kFps = 15;
constexpr int kFrames = 120;  // 8 s of stream per side
constexpr int kPort = 18654;
// The mount point of the server script.
constexpr char kPath[] = "test";
const std::string kUrl = "rtsp://127.0.0.1:" + std::to_string(kPort) + "/" + kPath;

// A child program with its output thrown away (its errors too unless keep_errors).
pid_t Spawn(const std::vector<std::string>& args, bool keep_errors = false) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!keep_errors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

// Runs a program to its end; its CPU seconds.
double RunChild(const std::vector<std::string>& args) {
    const pid_t pid = Spawn(args);
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(args[0] + " failed");
    }
    return CpuSeconds(u);
}

// The 1080p clip the server replays: made once with ffmpeg's test source, as a camera would
// send it (main profile, a key frame every 2 s, 4 Mbit/s).
fs::path Clip() {
    const fs::path clip = fs::temp_directory_path() / "vdl_streams_bench_1080p15.mkv";
    if (fs::exists(clip) && fs::file_size(clip) > 0) return clip;
    const fs::path part = clip.string() + ".part.mkv";
    RunChild(
        {"ffmpeg",     "-y",   "-f",       "lavfi",   "-i",       "testsrc2=size=1920x1080:rate=15",
         "-t",         "30",   "-c:v",     "libx264", "-preset",  "veryfast",
         "-profile:v", "main", "-g",       "30",      "-b:v",     "4M",
         "-maxrate",   "4M",   "-bufsize", "8M",      "-pix_fmt", "yuv420p",
         part.string()});
    fs::rename(part, clip);
    return clip;
}

class Server {
  public:
    Server() {
        const fs::path script =
            fs::path(VDL_SOURCE_DIR) / "engine" / "tests" / "peers" / "rtsp_server.py";
        pid_ = Spawn({"/usr/bin/python3", script.string(), std::to_string(kPort), "--clip",
                      Clip().string()});
        // Ready once ffmpeg can read a frame from it.
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(200ms);
            try {
                RunChild({"ffmpeg", "-rtsp_transport", "tcp", "-i", kUrl, "-frames:v", "1", "-c",
                          "copy", "-f", "null", "-"});
                return;
            } catch (const std::exception&) {
            }
        }
        throw std::runtime_error("the RTSP server did not come up");
    }
    ~Server() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

  private:
    pid_t pid_ = -1;
};

// Records packets as the acquisition thread does: marker, packet, time stamp, boundary.
class Recorder {
  public:
    Recorder()
        : folder_(fs::temp_directory_path() / ("vdl_streams_bench_" + std::to_string(getpid()))),
          writer_(
              vdl::platform::SystemClock(), [this] { return folder_.string(); },
              [] { return QImage(); }) {
        fs::create_directories(folder_);
    }
    ~Recorder() {
        writer_.Close();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    void Write(std::span<const std::uint8_t> data, bool key) {
        if (key) {
            writer_.WriteKeyMarker();
        } else {
            writer_.WriteOrdinaryMarker();
        }
        writer_.WriteText(data);
        writer_.WriteTimestamp(45000.0);
        writer_.WriteBoundary();
    }

  private:
    fs::path folder_;
    vdl::rec::tmjpgwriter_ffmpeg writer_;
};

void WaitFor(const std::atomic<int>& count) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (count.load() < kFrames) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no frames");
        std::this_thread::sleep_for(5ms);
    }
}

// Our getter over kFrames frames, every frame decoded, every packet recorded; CPU seconds.
template <typename Getter>
double RunGetter() {
    Recorder recorder;
    std::atomic<int> frames{0};
    const double before = ProcessCpuSeconds();
    {
        Getter getter("127.0.0.1:" + std::to_string(kPort), kPath, "rtsp://", "", "", 1);
        getter.OnFrame = [&](int, const vdl::engine::streams::DecodedFrame& frame) {
            benchmark::DoNotOptimize(frame.Quarter().constBits());
            ++frames;
        };
        getter.OnPacket = [&](int, std::span<const std::uint8_t> data, bool key,
                              const VideoStream&) { recorder.Write(data, key); };
        getter.Start();
        WaitFor(frames);
        getter.Stop();
    }
    return ProcessCpuSeconds() - before;
}

// The recording alone: packets read and written, nothing decoded.
double RunRecordingOnly() {
    Recorder recorder;
    std::atomic<int> packets{0};
    const double before = ProcessCpuSeconds();
    {
        vdl::engine::trtspgetter addresses("127.0.0.1:" + std::to_string(kPort), kPath, "rtsp://",
                                           "", "", 1);
        StreamDecoder::Input input = addresses.DecoderInput();
        input.decode = false;
        StreamDecoder reader;
        reader.Start(std::move(input), {},
                     [&](std::span<const std::uint8_t> data, bool key, const VideoStream&) {
                         recorder.Write(data, key);
                         ++packets;
                     });
        WaitFor(packets);
        reader.Stop();
    }
    return ProcessCpuSeconds() - before;
}

double Percent(double cpu) {
    return 100.0 * cpu / (static_cast<double>(kFrames) / kFps);
}

void BM_Camera1080p(benchmark::State& state) {
    Server server;
    double floor = 0, ours = 0, libx = 0;
    for (auto _ : state) {
        floor = RunChild({"ffmpeg", "-threads", "1", "-rtsp_transport", "tcp", "-i", kUrl,
                          "-frames:v", std::to_string(kFrames), "-f", "null", "-"});
        ours = RunGetter<vdl::engine::trtspgetter>();
        libx = RunGetter<vdl::engine::trtspgetterlibx>();
    }
    state.counters["floor_cpu%"] = Percent(floor);
    state.counters["type23_cpu%"] = Percent(ours);
    state.counters["type27_cpu%"] = Percent(libx);
    state.counters["type23/floor"] = ours / floor;
    state.counters["type27/floor"] = libx / floor;
}
BENCHMARK(BM_Camera1080p)->Iterations(1)->Unit(benchmark::kSecond);

void BM_Recording1080p(benchmark::State& state) {
    Server server;
    double floor = 0, ours = 0;
    for (auto _ : state) {
        floor = RunChild({"ffmpeg", "-rtsp_transport", "tcp", "-i", kUrl, "-frames:v",
                          std::to_string(kFrames), "-c", "copy", "-f", "null", "-"});
        ours = RunRecordingOnly();
    }
    state.counters["copy_floor_cpu%"] = Percent(floor);
    state.counters["recording_cpu%"] = Percent(ours);
    state.counters["recording/floor"] = ours / floor;
}
BENCHMARK(BM_Recording1080p)->Iterations(1)->Unit(benchmark::kSecond);

// ---- A whole camera ------------------------------------------------------------------------

class StationHost : public vdl::engine::CameraHost {
  public:
    vdl::engine::tmaincontext& Context() override { return context; }
    vdl::engine::ProxySettings Proxy() const override { return {}; }
    // As the camera manager does: the frame becomes the camera's last frame.
    void JpegFrameArrived(const vdl::engine::CameraFrame& frame) override { Arrived(frame); }
    void BitmapFrameArrived(const vdl::engine::CameraFrame& frame) override { Arrived(frame); }
    void CameraStatusChanged(int, int) override {}
    std::span<const std::string> ModelNamesLower() const override { return {}; }
    bool ModelHasPtz(std::size_t) const override { return false; }

    void Arrived(const vdl::engine::CameraFrame& frame) {
        if (!camera) return;
        if (frame.decoded) {
            camera->SetLastDecoded(frame.decoded);
        } else {
            camera->SetLastFrame(frame.bytes);
        }
        ++frames;
    }

    vdl::engine::tmaincontext context;
    vdl::engine::twebcam* camera = nullptr;
    int frames = 0;  // main thread
};

// One type-23 camera recording every frame, from its start until kFrames frames reached the
// main thread; CPU seconds of the whole process (the server is a process of its own).
double RunStationCamera() {
    vdl::bench::TempFolder dir("vdl-streams-bench-station");
    vdl::bench::StationHomeIn(dir.path());
    fs::create_directories(dir.path() / "cams");
    StationHost host;
    host.context.AutoTuneOff = true;
    auto rec = vdl::engine::twebcamsettings::DefaultSettings("Kamera1");
    rec.SetAddress("127.0.0.1:" + std::to_string(kPort));
    rec.SetStreamPath(kPath);
    rec.SetConnectionType(23);
    const double before = ProcessCpuSeconds();
    {
        auto camera = vdl::engine::twebcam::CreateFromRecord(
            host, vdl::engine::tstreamthread::Factory(), rec, 0, 0,
            (dir.path() / "cams").string());
        host.camera = camera.get();
        camera->Start(vdl::engine::kModeRecordAll);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (host.frames < kFrames) {
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("no frames");
            vdl::bench::RunLoopFor(20ms);
        }
        camera->Stop();
        host.camera = nullptr;
    }
    return ProcessCpuSeconds() - before;
}

void BM_Station1080p(benchmark::State& state) {
    Server server;
    double floor = 0, ours = 0;
    for (auto _ : state) {
        floor = RunChild({"ffmpeg", "-threads", "1", "-rtsp_transport", "tcp", "-i", kUrl,
                          "-frames:v", std::to_string(kFrames), "-f", "null", "-"});
        ours = RunStationCamera();
    }
    state.counters["floor_cpu%"] = Percent(floor);
    state.counters["camera_cpu%"] = Percent(ours);
    state.counters["camera/floor"] = ours / floor;
}
BENCHMARK(BM_Station1080p)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return vdl::bench::RunBenchmarks(argc, argv);
}
