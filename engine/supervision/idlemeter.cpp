#include "engine/supervision/idlemeter.h"

#include <pthread.h>
#include <sched.h>

#include <limits>

#include "platform/clock.h"

namespace vdl::engine {

IdleMeterThread::IdleMeterThread(std::atomic<std::int32_t>& idle_count,
                                 std::atomic<std::int32_t>& idle_max)
    : idle_count_(idle_count), idle_max_(idle_max) {
    SetPriority(vdl::platform::ThreadPriority::kIdle);
    SetName("idle meter");
}

IdleMeterThread::~IdleMeterThread() {
    Terminate();
    WaitFor();
}

void IdleMeterThread::Execute() {
    // A nice value alone still buys a share of the processor; the idle class yields to every
    // ordinary thread, which is what the measurement means. Best effort: without it the nice
    // value set at start still holds.
    sched_param param{};
    param.sched_priority = 0;
    [[maybe_unused]] const int rc = pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
    try {
        while (!Terminated()) MMThread1Thread();
    } catch (...) {
        // A failing measurement ends the meter quietly; the auto-tune keeps the last counts.
    }
}

void IdleMeterThread::MMThread1Thread() {
    auto& clock = vdl::platform::SystemClock();
    const auto deadline = clock.Monotonic() + kMeasure;
    std::int64_t count = 0;
    do {
        ++count;
        sched_yield();
    } while (clock.Monotonic() < deadline && !Terminated());
    if (Terminated()) return;  // a cut-short count would read as a busy machine

    const auto stored = static_cast<std::int32_t>(count > std::numeric_limits<std::int32_t>::max()
                                                      ? std::numeric_limits<std::int32_t>::max()
                                                      : count);
    idle_count_.store(stored, std::memory_order_relaxed);
    // Only this thread raises the greatest count, so a plain compare and store is enough.
    if (stored > idle_max_.load(std::memory_order_relaxed)) {
        idle_max_.store(stored, std::memory_order_relaxed);
    }

    for (int i = 0; i < kPauses; ++i) {
        if (Terminated()) return;
        ++pauses_begun_;
        WaitPumping(kPause);
    }
}

}  // namespace vdl::engine
