// Hand-offs of 16 cameras while a pan-tilt-zoom command hangs: each of 16 worker threads hands
// 200 steps to the main thread, which runs Qt's event loop as the station does, once with
// nothing else going on (hung=0) and once with a preset command in flight to a camera that
// takes the request and never answers (hung=1). The command runs on its own thread, so the
// main thread's figures should not move. Reported per hand-off: median_us and p99_us.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "bench/benchmain.h"
#include "bench/measure.h"
#include "engine/ptz/ptzsender.h"
#include "engine/tests/ptzkit.h"
#include "platform/thread/mainthread.h"

namespace {

using vdl::bench::Percentile;
using vdl::platform::MainThread;
using SteadyClock = std::chrono::steady_clock;
namespace ptztest = vdl::engine::ptztest;

constexpr int kCameras = 16;
constexpr int kPerCamera = 200;

// Runs one round of hand-offs from kCameras workers under Qt's loop; returns the latencies.
std::vector<double> HandOffRound(long& main_steps) {
    std::vector<std::vector<double>> lat(kCameras);
    std::atomic<int> finished{0};
    std::latch start(kCameras);
    QEventLoop loop;
    std::vector<std::thread> workers;
    for (int i = 0; i < kCameras; ++i) {
        workers.emplace_back([&, i] {
            auto& mine = lat[static_cast<std::size_t>(i)];
            mine.reserve(kPerCamera);
            start.arrive_and_wait();
            for (int n = 0; n < kPerCamera; ++n) {
                const auto t0 = SteadyClock::now();
                MainThread::Run([&] { ++main_steps; });
                mine.push_back(
                    std::chrono::duration<double, std::micro>(SteadyClock::now() - t0).count());
            }
            if (++finished == kCameras)
                QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
    }
    loop.exec();
    for (std::thread& t : workers) t.join();
    std::vector<double> all;
    for (auto& v : lat) all.insert(all.end(), v.begin(), v.end());
    return all;
}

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
        auto round = HandOffRound(main_steps);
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
