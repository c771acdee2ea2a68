// The quick bar's main-thread cost: one second of frames for a 64-button bar at 25 fps, with
// the buttons marked dirty per frame and painted once per event-loop turn (coalesced, as the
// bar does it) beside painting each button at once per frame (immediate); and the longest stall
// of the event loop while a docked bar slides (goal: under 16 ms, one screen refresh).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "bench/benchmain.h"
#include "bench/qtloop.h"
#include "engine/manager/twebcammanager.h"
#include "engine/manager/webcamsdef.h"
#include "engine/settings/tmaincontext.h"
#include "testing/idlethread.h"
#include "ui/quickbar/tquickbar.h"

namespace {

using namespace vdl;
using namespace std::chrono_literals;

constexpr int kButtons = 64;

// CPU time of the main thread: on a loaded machine the wall-clock gaps also hold the time the
// thread was not running at all.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Bar {
    Bar() {
        char tmpl[] = "/tmp/vdl-quickbar-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("VARDOLIN_HOME", (dir + "/home").c_str(), 1);
        setenv("VARDOLIN_REGISTRY_USER", (dir + "/reg").c_str(), 1);
        const std::filesystem::path base = dir + "/kamerat";
        std::filesystem::create_directories(base);
        for (int i = 1; i <= kButtons; ++i) {
            (void)engine::WebcamsDef(base / "webcams.def")
                .Append(engine::twebcamsettings::DefaultSettings("Kamera " + std::to_string(i)));
        }
        manager = std::make_unique<engine::twebcammanager>(
            context, base.string(), context.Extra1, context.Config, vdl::testing::IdleThreads());
        manager->LoadCameras();
        bar = std::make_unique<ui::Tquickbar>(context, manager.get(), ui::QuickBarHooks{});
        for (int n = 1; n <= kButtons; ++n) bar->AppendCameraButton(n);
        bar->resize(18 + 8 * 92, 8 * 72);
        bench::RunLoopFor(200ms);
    }
    ~Bar() {
        bar.reset();
        manager.reset();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    engine::tmaincontext context;
    std::unique_ptr<engine::twebcammanager> manager;
    std::unique_ptr<ui::Tquickbar> bar;
};

// One second of frames: 25 turns of the event loop, each after every camera delivered one.
void BM_QuickBar64At25fpsCoalesced(benchmark::State& state) {
    Bar b;
    for (auto _ : state) {
        for (int tick = 0; tick < 25; ++tick) {
            for (int n = 1; n <= kButtons; ++n) b.bar->UpdateCamera(n);
            QApplication::processEvents();
        }
    }
}
BENCHMARK(BM_QuickBar64At25fpsCoalesced)->Unit(benchmark::kMillisecond);

void BM_QuickBar64At25fpsImmediate(benchmark::State& state) {
    Bar b;
    auto& toolbar = b.bar->tbrQuickBar();
    for (auto _ : state) {
        for (int tick = 0; tick < 25; ++tick) {
            for (int n = 1; n <= kButtons; ++n) {
                for (int i = 0; i < b.bar->Buttons().Count(); ++i)
                    if (b.bar->Buttons().At(i).tag == n) toolbar.repaint(toolbar.ButtonRect(i));
            }
            QApplication::processEvents();
        }
    }
}
BENCHMARK(BM_QuickBar64At25fpsImmediate)->Unit(benchmark::kMillisecond);

// A docked auto-hide bar shown and hidden: the longest gap between turns of a 1 ms timer
// while the slides run, against one 60 Hz frame.
void BM_QuickBarSlideLongestStall(benchmark::State& state) {
    Bar b;
    auto& core = b.bar->Core();
    core.Data().SetSlideEffect(1);
    core.Data().SetSlideTime(400);
    double longest_ms = 0;
    double longest_step_cpu_ms = 0;
    bool show = true;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer probe;
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last) longest_ms = std::max(longest_ms, (now - last) / 1e6);
            last = now;
        });
        probe.start();
        // A move across the screen, as an auto-hide bar makes when it comes out.
        const ui::BarRect g = core.Geometry();
        core.SlideTo(show ? ui::BarRect::FromSize(g.left, 300, g.Width(), g.Height())
                          : ui::BarRect::FromSize(g.left, 0, g.Width(), g.Height()));
        show = !show;
        QTimer slide;
        slide.setInterval(15);
        QObject::connect(&slide, &QTimer::timeout, [&] {
            // One frame of the slide with the repaint it causes.
            const double before = ThreadCpuMs();
            if (!core.SlideStep()) slide.stop();
            QApplication::processEvents();
            longest_step_cpu_ms = std::max(longest_step_cpu_ms, ThreadCpuMs() - before);
        });
        slide.start();
        while (core.Sliding()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        probe.stop();
    }
    state.counters["longest_stall_ms"] = longest_ms;
    state.counters["longest_step_cpu_ms"] = longest_step_cpu_ms;
}
BENCHMARK(BM_QuickBarSlideLongestStall)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return vdl::bench::RunBenchmarks(argc, argv);
}
