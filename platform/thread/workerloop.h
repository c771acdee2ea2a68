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
    // 0: the descriptor is a group of its own.
    using HandlerGroup = std::uint64_t;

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
    // and hang-ups included). The loop never closes fd; remove it before closing it. A
    // handler may be called when its descriptor is no longer ready (another handler read it
    // first), so it reads without blocking.
    DescriptorId AddDescriptor(int fd, short events, ReadyHandler on_ready,
                               HandlerGroup group = 0);
    // A group for AddDescriptor: its descriptors' handlers never run inside one another.
    HandlerGroup NewHandlerGroup() { return next_id_++; }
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
        // The group whose handlers run one at a time (the watch's own id when it has none).
        HandlerGroup group;
        // Shared so a handler that removes its own descriptor is not destroyed while it runs.
        std::shared_ptr<ReadyHandler> on_ready;
        // Seen ready and waiting its turn: not polled again until served.
        bool queued = false;
        short revents = 0;
    };
    struct Queued {
        std::uint64_t seen;  // the pass that saw it ready
        DescriptorId id;
    };

    std::uint64_t AddTimer(WorkerTimer* timer);
    void RemoveTimer(std::uint64_t id);
    WorkerTimer* FindTimer(std::uint64_t id) const;
    Watch* FindWatch(DescriptorId id);
    void QueueReady(const std::vector<WaitFd>& fds, const std::vector<DescriptorId>& ids,
                    std::uint64_t pass);
    bool AnyRunnable() const;
    void RunQueued(std::uint64_t seen_by);
    bool GroupRunning(HandlerGroup group) const;
    void RunDueTimers();
    std::chrono::milliseconds TimeToNearestTimer(std::chrono::milliseconds cap) const;

    Clock& clock_;
    std::unique_ptr<PollBackend> backend_;
    const std::atomic<bool>* stop_ = nullptr;
    std::uint64_t next_id_ = 1;
    std::vector<WorkerTimer*> timers_;
    std::vector<Watch> watches_;
    // Ready descriptors in the order their readiness was seen.
    std::vector<Queued> queue_;
    std::uint64_t passes_ = 0;
    // The groups whose handler is running now, outermost first.
    std::vector<HandlerGroup> running_groups_;
};

}  // namespace vdl::platform
