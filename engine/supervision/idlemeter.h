#pragma once
// The idle meter: an idle-priority thread that estimates how much processor capacity is left.
// Every 3 s or so it counts how often it can give up its time slice within 75 ms. At idle
// priority every yield lets any other ready thread run first, so a busy machine counts fewer
// rounds; the greatest count seen stands for an idle machine, and the auto-tune compares the
// latest count with it. It writes only the two counters of the program-wide context and never
// touches the main thread.
#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/thread/td5thread.h"

namespace vdl::engine {

class IdleMeterThread final : public vdl::platform::Td5Thread {
  public:
    static constexpr std::chrono::milliseconds kMeasure{75};
    static constexpr int kPauses = 30;
    static constexpr std::chrono::milliseconds kPause{100};

    // idle_count, idle_max: tmaincontext.IdleCount and IdleMax; they must outlive the thread.
    // The thread is created suspended at idle priority; Resume starts it.
    IdleMeterThread(std::atomic<std::int32_t>& idle_count, std::atomic<std::int32_t>& idle_max);
    ~IdleMeterThread() override;

    // How many of its pauses the thread has begun; a terminate must not let it begin more.
    int PausesBegun() const { return pauses_begun_.load(); }

  protected:
    void Execute() override;

  private:
    // One round: a measurement, then thirty 100 ms pauses that end early on Terminate.
    void MMThread1Thread();

    std::atomic<std::int32_t>& idle_count_;
    std::atomic<std::int32_t>& idle_max_;
    std::atomic<int> pauses_begun_{0};
};

}  // namespace vdl::engine
