// The reader link to a real vdlmread: how long one command takes there and back, and how many
// decoded frames per second the station gets out of an encoded-video recording.
//
// The recordings are made when the run starts: the ffmpeg program encodes a testsrc2 scene
// with libx264 (GOP 25, no B-frames, as cameras send) into a raw stream, whose packets then go
// through our own .fmpg writer; they are deleted when the run ends. vdlmread is the one built
// beside the station (build/<preset>/bin/vdlmread), or VDLMREAD=<path>.
//
//   build/bench/bench/readerlink_bench
//   build/bench/bench/readerlink_bench --benchmark_repetitions=5
//       (add --benchmark_report_aggregates_only=true for the medians alone)
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>

#include "bench/fmpgrecording.h"
#include "bench/measure.h"
#include "bench/tempfolder.h"
#include "platform/datetime.h"
#include "recordings/format/link/readerlink.h"
#include "recordings/format/link/readerports.h"
#include "recordings/format/link/tclientserverhelper.h"
#include "recordings/format/link/tcsmjpgfilereader.h"

namespace {

using vdl::bench::Percentile;

namespace fs = std::filesystem;
using namespace vdl::rec;

constexpr int kFrames = 100;  // 4 s at 25 frames per second, four key frames

using vdl::bench::ReaderProgram;

vdl::bench::TempFolder& Temp() {
    static vdl::bench::TempFolder t("vdl-readerlink-bench");
    return t;
}

// An H.264 recording of kFrames frames at width x height, made once per size.
fs::path Recording(int width, int height) {
    return vdl::bench::MakeFmpgRecording(
               Temp().path() / (std::to_string(width) + "x" + std::to_string(height)), width,
               height, kFrames)
        .fmpg;
}

// The CPU seconds (user + system) a process has used so far, or -1.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14 || i == 15) ticks += std::stod(f);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The newest child this thread started (the reader program it just started), or 0.
pid_t NewestChild() {
    std::ifstream in("/proc/self/task/" + std::to_string(gettid()) + "/children");
    pid_t pid = 0;
    for (pid_t p; in >> p;) pid = p;
    return pid;
}


// One command and its reply through the link (GetPercent: the reader answers from its
// position, no decoding), median and 99th percentile per call in microseconds.
void BM_LinkRoundTrip(benchmark::State& state) {
    const fs::path file = Recording(1280, 720);
    const std::int32_t command_port = AllocateReaderPort();
    const std::int32_t ok_port = AllocateReaderPort();
    if (!command_port || !ok_port) {
        state.SkipWithError("no free reader ports");
        return;
    }
    std::vector<double> us;
    {
        tclientServerHelper link;
        link.CreateClient(ReaderProgram(), command_port, ok_port, 5000, {}, {});
        std::int32_t status = 0;
        std::vector<std::uint8_t> reply;
        const std::string name = file.string();
        if (link.Request(cscmd_create, AsBytes(name), status, reply) != csres_ok ||
            !IsSuccess(status)) {
            state.SkipWithError("the reader did not open the recording");
            link.Shutdown();
            ReleaseReaderPort(command_port);
            ReleaseReaderPort(ok_port);
            return;
        }
        us.reserve(200000);
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            const std::int32_t r = link.Request(cscmd_getpercent, {}, status, reply);
            const auto t1 = std::chrono::steady_clock::now();
            if (r != csres_ok || reply.size() != 4) {
                state.SkipWithError("link request failed");
                break;
            }
            us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        link.Shutdown();
    }
    ReleaseReaderPort(command_port);
    ReleaseReaderPort(ok_port);
    state.counters["p50_us"] = Percentile(us, 0.50);
    state.counters["p99_us"] = Percentile(us, 0.99);
}
BENCHMARK(BM_LinkRoundTrip)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Decoded frames per second through the station's reader: decode in vdlmread, the bitmap
// through the shared memory, back to a picture in the station. Past the last frame the
// recording starts again from its beginning (a seek to the first key frame).
void BM_ReaderFps(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const fs::path file = Recording(width, height);
    ReaderLinkOptions options;
    options.program = ReaderProgram();
    tCSmjpgfilereader reader(file, {}, {}, options);
    // The reader program's own CPU per frame says more than the wall time on a busy machine.
    const pid_t child = NewestChild();
    const double cpu0 = child ? CpuSeconds(child) : -1;
    std::int64_t frames = 0;
    double t = 0;
    for (auto _ : state) {
        QImage frame = reader.ReadBitmap(t);
        if (frame.isNull()) {
            reader.Rewind();
            frame = reader.ReadBitmap(t);
        }
        if (frame.width() != width || frame.height() != height) {
            state.SkipWithError("wrong frame from the reader");
            break;
        }
        benchmark::DoNotOptimize(frame.constBits());
        ++frames;
    }
    const double cpu1 = child ? CpuSeconds(child) : -1;
    reader.Close();
    if (cpu0 >= 0 && cpu1 >= 0 && frames > 0) {
        state.counters["reader_cpu_ms_per_frame"] =
            (cpu1 - cpu0) * 1e3 / static_cast<double>(frames);
    }
    state.SetItemsProcessed(frames);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReaderFps)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->MinTime(3.0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
