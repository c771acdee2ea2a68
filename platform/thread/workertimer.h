#pragma once
// A timer of a worker thread, run by that thread's WorkerLoop. It keeps the station's timer
// rules: an interval of 0 never fires; turning the timer off and on again starts the interval
// anew; setting a different interval starts it anew; setting the same value again (interval
// or enabled) changes nothing; a pass that comes late fires the timer once, never a burst of
// missed ticks, and the next tick is one interval after that firing. Like the timers the
// station's code was written against, a new timer is enabled with an interval of 1,000 ms.
//
// A timer belongs to one loop and is used only on that loop's thread; it must not outlive
// the loop. It may be changed or destroyed inside any callback, its own OnTimer included.
// OnTimer never runs inside itself: a callback that waits pumping the loop sees other timers
// fire, and its own fires once after it returns when it came due meanwhile.
#include <chrono>
#include <cstdint>
#include <functional>

namespace vdl::platform {

class WorkerLoop;

class WorkerTimer {
  public:
    explicit WorkerTimer(WorkerLoop& loop);
    ~WorkerTimer();
    WorkerTimer(const WorkerTimer&) = delete;
    WorkerTimer& operator=(const WorkerTimer&) = delete;

    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);

    // Called on the loop's thread from PumpMessages.
    std::function<void()> OnTimer;

  private:
    friend class WorkerLoop;
    using MonoTime = std::chrono::steady_clock::time_point;

    bool Armed() const { return enabled_ && interval_ != 0; }
    void Restart();

    WorkerLoop& loop_;
    std::uint64_t id_;
    unsigned interval_ = 1000;
    bool enabled_ = true;
    bool running_ = false;  // inside OnTimer: not fired again until it returns
    MonoTime deadline_{};
};

}  // namespace vdl::platform
