#pragma once
// One round of hand-offs: `threads` workers each hand `per_thread` steps to the main thread
// at once and time each round trip (worker -> main -> worker). The main thread serves either
// from its own wait (WaitServing, as joins and shut-down do) or from Qt's event loop (as the
// running program does). Returns every round trip in microseconds.
#include <QEventLoop>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

#include "platform/thread/mainthread.h"

namespace vdl::bench {

inline std::vector<double> HandOffRound(int threads, int per_thread, bool qt_loop,
                                        long& main_steps) {
    using vdl::platform::MainThread;
    using SteadyClock = std::chrono::steady_clock;
    std::vector<std::vector<double>> lat(static_cast<std::size_t>(threads));
    std::atomic<int> finished{0};
    std::latch start(threads);
    QEventLoop loop;
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&, i] {
            auto& mine = lat[static_cast<std::size_t>(i)];
            mine.reserve(static_cast<std::size_t>(per_thread));
            start.arrive_and_wait();
            for (int n = 0; n < per_thread; ++n) {
                const auto t0 = SteadyClock::now();
                MainThread::Run([&] { ++main_steps; });
                mine.push_back(
                    std::chrono::duration<double, std::micro>(SteadyClock::now() - t0).count());
            }
            if (++finished == threads) {
                MainThread::Wake();
                if (qt_loop)
                    QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
            }
        });
    }
    if (qt_loop)
        loop.exec();
    else
        MainThread::WaitServing([&] { return finished.load() == threads; });
    for (std::thread& t : workers) t.join();
    std::vector<double> all;
    for (auto& v : lat) all.insert(all.end(), v.begin(), v.end());
    return all;
}

}  // namespace vdl::bench
