// CPU per captured 1080p frame, in one run beside the floor of the same work in ffmpeg:
//   ours:   the capture component (libavdevice's lavfi testsrc2 at 1920x1080 in place of a
//           device) handing each frame over into a reused buffer, taken there as a decoded
//           picture (its quarter for the views and the comparison), its full 24-bit picture
//           converted through libswscale into a reused picture, then compressed to JPEG as the
//           bitmap road records it;
//   ffmpeg: `ffmpeg -f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v N -pix_fmt bgr24
//           -f null -` (the source and the same colour conversion, nothing else).
// Counters: cpu_ms_per_frame (ours, whole process), conversion_ms_per_frame (the picture and
// its full conversion alone), ffmpeg_cpu_ms_per_frame, and the buffers made over the run
// (buffer_allocations: the hand-over's and the pictures', which stay at a handful).
// Run with --benchmark_repetitions=3.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "bench/benchmain.h"
#include "bench/measure.h"
#include "engine/capture/capturedevices.h"
#include "engine/capture/captureframe.h"
#include "engine/capture/capturehandoff.h"
#include "engine/capture/tvideocap.h"
#include "engine/streams/picturepool.h"
#include "platform/jpeg.h"

extern char** environ;

namespace {

using namespace vdl::engine::capture;
constexpr int kFrames = 90;
const std::string kGraph = "testsrc2=size=1920x1080:rate=30";

double FfmpegCpuSeconds() {
    const std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", kGraph,
        "-frames:v", std::to_string(kFrames), "-pix_fmt", "bgr24", "-f", "null", "-"};
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int r = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) throw std::runtime_error("cannot start ffmpeg");
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("ffmpeg failed");
    }
    return vdl::bench::CpuSeconds(u);
}

void BM_Capture1080p(benchmark::State& state) {
    SetCaptureDeviceLister([] {
        CaptureDevice d;
        d.input_format = "lavfi";
        d.url = kGraph;
        return std::vector<CaptureDevice>{d};
    });
    double ours = 0, conversion = 0, ffmpeg = 0;
    std::uint64_t handoff_allocations = 0;
    const std::uint64_t pictures0 = vdl::engine::streams::PicturePool::AllAllocations();
    for (auto _ : state) {
        const double cpu0 = vdl::bench::ProcessCpuSeconds();
        TVideoCap cap;
        CaptureHandoff handoff;
        std::atomic<bool> done{false};
        cap.OnVideoStream = [&](const std::uint8_t* data, std::size_t n) {
            // Every frame is taken here: the work per frame, not the drops, is measured.
            while (handoff.Pending() && !done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            handoff.Offer(data, n);
        };
        cap.SetDriverOpen(true);
        const CaptureFormat format = cap.VideoFormat();
        handoff.SetRoomBehind(RoomBehind(format));
        CaptureFrameToPicture convert;
        cap.StartStreaming();
        double convert_cpu = 0;
        for (int taken = 0; taken < kFrames;) {
            if (!handoff.Pending()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const double t0 = vdl::bench::ThreadCpuSeconds();
            const auto frame = convert.Convert(handoff.Take(), format);
            const QImage picture = frame.Full();
            convert_cpu += vdl::bench::ThreadCpuSeconds() - t0;
            handoff.Release();
            benchmark::DoNotOptimize(vdl::platform::EncodeJpeg(picture, 90));
            ++taken;
        }
        done = true;
        handoff_allocations += handoff.Allocations();
        cap.StopStreaming();
        cap.SetDriverOpen(false);
        ours += vdl::bench::ProcessCpuSeconds() - cpu0;
        conversion += convert_cpu;
        ffmpeg += FfmpegCpuSeconds();
    }
    SetCaptureDeviceLister({});
    state.counters["buffer_allocations"] = static_cast<double>(
        handoff_allocations + vdl::engine::streams::PicturePool::AllAllocations() - pictures0);
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["cpu_ms_per_frame"] = ours * 1000 / frames;
    state.counters["conversion_ms_per_frame"] = conversion * 1000 / frames;
    state.counters["ffmpeg_cpu_ms_per_frame"] = ffmpeg * 1000 / frames;
}
BENCHMARK(BM_Capture1080p)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return vdl::bench::RunBenchmarks(argc, argv);
}
