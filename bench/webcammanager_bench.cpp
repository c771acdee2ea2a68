// The camera manager's frame handler on the main thread: per frame it keeps the received bytes
// as the camera's last frame, draws the camera's grid thumbnail when a second has passed since
// the last one, and calls the window. Every camera sends 10 frames a second (the clock moves
// 100 ms / cameras per frame), so one frame in ten draws a 160 x 120 thumbnail; the time is
// the average main-thread cost of one frame. With quarter=1 the frame carries the quarter-size
// picture the frame road decoded (as it always does for JPEG frames), which covers a 160 x 120
// cell up to 640 x 480 frames; quarter=0 shows the cost when the bytes must be decoded.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>

#include "bench/benchmain.h"
#include "bench/gradientpicture.h"
#include "bench/tempfolder.h"
#include "engine/settings/tmaincontext.h"
#include "engine/manager/twebcammanager.h"
#include "platform/jpeg.h"
#include "platform/thread/mainthread.h"
#include "testing/fakeclock.h"
#include "testing/idlethread.h"

namespace {

namespace fs = std::filesystem;
using namespace vdl::engine;

void BM_FrameHandler(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int cameras = static_cast<int>(state.range(2));
    const bool given = state.range(3) != 0;

    const vdl::bench::TempFolder base("vdlbench");
    {
        tmaincontext context;
        vdl::testing::FakeClock clock;
        twebcammanager manager(context, base.path().string(), context.Extra1, context.Config,
                               vdl::testing::IdleThreads(), clock);
        for (int i = 0; i < cameras; ++i) manager.AddCamera(manager.DefaultSettings());
        long windowed = 0;
        manager.OnFrame = [&](const CameraFrame&) { ++windowed; };

        const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(
            vdl::platform::EncodeJpeg(vdl::bench::GradientPicture(width, height), 80));
        // The frame road hands over the picture it decoded at a quarter of the size.
        const QImage quarter = given ? vdl::platform::DecodeJpeg(*bytes, 4) : QImage();
        const auto step = std::chrono::microseconds(100000 / cameras);

        int index = 0;
        for (auto _ : state) {
            manager.JpegFrameArrived(
                CameraFrame{.index = index, .picture = quarter, .bytes = bytes});
            index = (index + 1) % cameras;
            clock.Advance(step);
        }
        benchmark::DoNotOptimize(windowed);
        state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
    }
}

BENCHMARK(BM_FrameHandler)
    ->ArgNames({"w", "h", "cameras", "quarter"})
    ->ArgsProduct({{640}, {480}, {16, 64}, {1, 0}})
    ->ArgsProduct({{1920}, {1080}, {16, 64}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the status pictures need fonts
    return vdl::bench::RunBenchmarks(argc, argv);
}
