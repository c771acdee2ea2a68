// The hand-off round trip: from a worker's call until it returns with the main thread's step
// done (worker -> main -> worker). One worker shows the cost with the main thread otherwise
// idle; 64 workers handing off at once show the queueing a station full of cameras sees.
// The main thread serves either from its own wait (WaitServing, as joins and shut-down do) or
// from Qt's event loop (as the running program does). Reported per hand-off: median_us and
// p99_us.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

#include "bench/benchmain.h"
#include "bench/measure.h"
#include "platform/thread/mainthread.h"

namespace {

using vdl::bench::Percentile;

using vdl::platform::MainThread;
using SteadyClock = std::chrono::steady_clock;

constexpr int kPerThread = 200;


void BM_HandOffRoundTrip(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const bool qt_loop = state.range(1) != 0;
    std::vector<double> all;
    long main_steps = 0;  // main-thread state the hand-offs touch

    for (auto _ : state) {
        std::vector<std::vector<double>> lat(static_cast<std::size_t>(threads));
        std::atomic<int> finished{0};
        std::latch start(threads);
        QEventLoop loop;
        std::vector<std::thread> workers;
        workers.reserve(static_cast<std::size_t>(threads));
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([&, i] {
                auto& mine = lat[static_cast<std::size_t>(i)];
                mine.reserve(kPerThread);
                start.arrive_and_wait();
                for (int n = 0; n < kPerThread; ++n) {
                    const auto t0 = SteadyClock::now();
                    MainThread::Run([&] { ++main_steps; });
                    mine.push_back(
                        std::chrono::duration<double, std::micro>(SteadyClock::now() - t0).count());
                }
                if (++finished == threads) {
                    MainThread::Wake();
                    if (qt_loop)
                        QMetaObject::invokeMethod(
                            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
                }
            });
        }
        if (qt_loop)
            loop.exec();
        else
            MainThread::WaitServing([&] { return finished.load() == threads; });
        for (std::thread& t : workers) t.join();
        for (auto& v : lat) all.insert(all.end(), v.begin(), v.end());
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
