// The hand-off round trip: from a worker's call until it returns with the main thread's step
// done (worker -> main -> worker). One worker shows the cost with the main thread otherwise
// idle; 64 workers handing off at once show the queueing a station full of cameras sees.
// The main thread serves either from its own wait (WaitServing, as joins and shut-down do) or
// from Qt's event loop (as the running program does). Reported per hand-off: median_us and
// p99_us.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <vector>

#include "bench/benchmain.h"
#include "bench/handoffround.h"
#include "bench/measure.h"

namespace {

using vdl::bench::Percentile;


constexpr int kPerThread = 200;


void BM_HandOffRoundTrip(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const bool qt_loop = state.range(1) != 0;
    std::vector<double> all;
    long main_steps = 0;  // main-thread state the hand-offs touch

    for (auto _ : state) {
        auto round = vdl::bench::HandOffRound(threads, kPerThread, qt_loop, main_steps);
        all.insert(all.end(), round.begin(), round.end());
    }

    std::sort(all.begin(), all.end());
    state.counters["median_us"] = Percentile(all, 0.5);
    state.counters["p99_us"] = Percentile(all, 0.99);
    state.SetItemsProcessed(static_cast<std::int64_t>(all.size()));
    benchmark::DoNotOptimize(main_steps);
}

BENCHMARK(BM_HandOffRoundTrip)
    ->ArgsProduct({{1, 64}, {0, 1}})
    ->ArgNames({"threads", "qt_loop"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return vdl::bench::RunBenchmarks(argc, argv);
}
