// Hand-offs of 16 cameras while a pan-tilt-zoom command hangs: each of 16 worker threads hands
// 200 steps to the main thread, which runs Qt's event loop as the station does, once with
// nothing else going on (hung=0) and once with a preset command in flight to a camera that
// takes the request and never answers (hung=1). The command runs on its own thread, so the
// main thread's figures should not move. Reported per hand-off: median_us and p99_us.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/benchmain.h"
#include "bench/handoffround.h"
#include "bench/measure.h"
#include "engine/ptz/ptzsender.h"
#include "engine/tests/ptzkit.h"

namespace {

using vdl::bench::Percentile;
namespace ptztest = vdl::engine::ptztest;

constexpr int kCameras = 16;
constexpr int kPerCamera = 200;

void BM_HandOffWhilePtzHangs(benchmark::State& state) {
    const bool hung = state.range(0) != 0;
    ptztest::RecordingCamera camera(200, true);
    vdl::engine::tmaincontext context;
    context.CurrentCamera = 1;
    ptztest::ListSource source;
    auto settings = std::make_shared<vdl::engine::twebcamsettings>();
    settings->SetAddress(camera.Address());
    vdl::engine::PtzCamera c;
    c.settings = settings;
    source.cameras.push_back(c);
    auto sender = std::make_unique<vdl::engine::PtzSender>(context, source);
    sender->ShowMessage = [](const std::string&) {};

    if (hung) {
        // A preset command has no abort timer: it hangs until the 15 s limit.
        if (!sender->SendCommandKey("preset?n=*", 1) ||
            !ptztest::RunUntil([&] { return camera.Seen().size() == 1; })) {
            state.SkipWithError("the PTZ request did not reach the camera");
            return;
        }
    }
    std::vector<double> all;
    long main_steps = 0;
    for (auto _ : state) {
        if (hung && !sender->Busy()) {
            state.SkipWithError("the hanging command ended during the run");
            return;
        }
        auto round = vdl::bench::HandOffRound(kCameras, kPerCamera, true, main_steps);
        all.insert(all.end(), round.begin(), round.end());
    }
    state.counters["median_us"] = Percentile(all, 0.5);
    state.counters["p99_us"] = Percentile(all, 0.99);
    state.counters["still_hung"] = hung && sender->Busy() ? 1 : 0;
    state.SetItemsProcessed(static_cast<std::int64_t>(all.size()));
    benchmark::DoNotOptimize(main_steps);
    sender.reset();  // interrupts and joins the hanging command
}

BENCHMARK(BM_HandOffWhilePtzHangs)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"hung"})
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return vdl::bench::RunBenchmarks(argc, argv);
}
