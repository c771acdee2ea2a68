#pragma once
// A worker thread's own loop (the main thread has Qt's). It owns the thread's timers
// (WorkerTimer), the extra descriptors it watches (raw TCP sockets and the like) and a
// wake-up that other threads use. PumpMessages is one pass: wait for the nearest timer
// deadline, a ready descriptor or a wake-up, never longer than the slice asked for, then run
// what is due. WaitPumping keeps pumping for a while, and stops early when the loop's stop
// flag (the owning thread's terminate flag) is set.
//
// Everything here runs on the loop's own thread, except Wake() and the stop flag, which any
// thread may use. Intervals come from the monotonic clock of the Clock given (the system
// clock unless a test drives time). The wait itself is a PollBackend (see pollbackend.h).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/thread/pollbackend.h"

namespace vdl::platform {

class WorkerTimer;

class WorkerLoop {
  public:
    // Every wait of the station is sliced so that a flag set by another thread (a stop, a
    // give-up) is seen within about 10 ms even when nothing wakes the loop.
    static constexpr std::chrono::milliseconds kMaxSlice{10};
    // The slice of a wait whose every outside reason to stop comes with a Wake (a terminate,
    // a stop that terminates the thread): a quiet socket then costs a wake-up a second, not a
    // hundred. Timers and ready descriptors end the wait when they are due, as always.
    static constexpr std::chrono::milliseconds kQuietSlice{1000};

    using DescriptorId = std::uint64_t;
    using ReadyHandler = std::function<void(short revents)>;

    // backend: nullptr gives a CurlPollBackend, so the loop can also run HTTP transfers.
    explicit WorkerLoop(Clock& clock = SystemClock(), std::unique_ptr<PollBackend> backend = {});
    ~WorkerLoop();
    WorkerLoop(const WorkerLoop&) = delete;
    WorkerLoop& operator=(const WorkerLoop&) = delete;

    // Any thread: makes the current or the next wait return at once.
    void Wake();
    // The flag that ends WaitPumping early and stops PumpMessages from blocking; set once,
    // before the loop runs. The flag must outlive the loop.
    void SetStopFlag(const std::atomic<bool>* flag) { stop_ = flag; }
    bool Stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_acquire); }

    // Watches fd for the poll(2) events given; on_ready gets the events that happened (errors
    // and hang-ups included). The loop never closes fd; remove it before closing it.
    DescriptorId AddDescriptor(int fd, short events, ReadyHandler on_ready);
    void SetDescriptorEvents(DescriptorId id, short events);
    void RemoveDescriptor(DescriptorId id);

    // One pass. Waits at most max_wait (less when a timer is due sooner; not at all once
    // stopped), then calls the ready descriptors' handlers and the due timers.
    void PumpMessages(std::chrono::milliseconds max_wait = kMaxSlice);
    // Pumps until ms have passed (true), or until the stop flag or also_stop says to stop
    // (false). also_stop is asked after every pass; flags set by other threads without a Wake
    // are seen within the slice.
    bool WaitPumping(std::chrono::milliseconds ms, const std::function<bool()>& also_stop = {},
                     std::chrono::milliseconds slice = kMaxSlice);

    PollBackend& Backend() { return *backend_; }
    Clock::MonoTime Now() const { return clock_.Monotonic(); }

  private:
    friend class WorkerTimer;
    struct Watch {
        DescriptorId id;
        int fd;
        short events;
        // Shared so a handler that removes its own descriptor is not destroyed while it runs.
        std::shared_ptr<ReadyHandler> on_ready;
    };

    std::uint64_t AddTimer(WorkerTimer* timer);
    void RemoveTimer(std::uint64_t id);
    WorkerTimer* FindTimer(std::uint64_t id) const;
    Watch* FindWatch(DescriptorId id);
    void RunReadyDescriptors(const std::vector<WaitFd>& fds, const std::vector<DescriptorId>& ids);
    void RunDueTimers();
    std::chrono::milliseconds TimeToNearestTimer(std::chrono::milliseconds cap) const;

    Clock& clock_;
    std::unique_ptr<PollBackend> backend_;
    const std::atomic<bool>* stop_ = nullptr;
    std::uint64_t next_id_ = 1;
    std::vector<WorkerTimer*> timers_;
    std::vector<Watch> watches_;
};

}  // namespace vdl::platform
