#pragma once
// The station's worker thread. A Td5Thread is created suspended: nothing runs until the first
// Resume(), which starts Execute() on a thread of its own. It has a terminate flag that its
// loops test, can park itself (Suspend) until another thread resumes it, and owns the
// WorkerLoop that runs its timers and descriptors.
//
// Ownership: a thread never frees itself. Its owner keeps the object, terminates it and joins
// it (WaitFor) before letting it go, so every access made after a terminate request still
// reaches a live object. OwnedThread (below) does that on release. The base destructor of a
// thread still running terminates and joins it too, but that is only a last guard: by then
// the derived object is already destroyed while its Execute may still run, so a class that is
// not held by an OwnedThread calls Terminate() and WaitFor() in its own destructor.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/thread/workerloop.h"

namespace vdl::platform {

// Thread priorities as nice values (lower is more urgent). Setting them is best effort: making
// a thread more urgent than the process needs a privilege the station usually lacks.
struct ThreadPriority {
    static constexpr int kIdle = 19;
    static constexpr int kLowest = 10;
    static constexpr int kLower = 5;
    static constexpr int kNormal = 0;
    static constexpr int kHigher = -5;
    static constexpr int kHighest = -10;
    static constexpr int kTimeCritical = -20;
};

class Td5Thread {
  public:
    Td5Thread();
    virtual ~Td5Thread();
    Td5Thread(const Td5Thread&) = delete;
    Td5Thread& operator=(const Td5Thread&) = delete;

    // The first call starts the thread. Later calls wake the thread when it is parked in
    // Suspend and do nothing otherwise (a resume is not remembered for a later Suspend), so
    // a kick may call it at any time. Throws VdlError when no thread can be had.
    void Resume();
    // Parks the calling thread until another thread's Resume or Terminate. Only the thread
    // itself may park itself: a call from any other thread does nothing, as does a call once
    // terminated. on_parked runs on the thread once it counts as suspended and before it
    // sleeps (under the parking lock, so a Resume that it asks for cannot be missed); it must
    // not call back into this thread's Resume, Suspend or Terminate.
    void Suspend(const std::function<void()>& on_parked = {});
    // Any thread: sets the terminate flag, wakes the thread when parked and ends its worker
    // loop's current wait. Execute is expected to notice the flag and return.
    void Terminate();

    bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
    bool Suspended() const { return suspended_.load(std::memory_order_acquire); }
    bool Started() const { return started_.load(std::memory_order_acquire); }
    // Execute and the termination step are over (the thread may still need joining).
    bool Finished() const { return finished_.load(std::memory_order_acquire); }

    // Returns once the thread has ended and has been joined; at once for a thread never
    // resumed. On the main thread it keeps serving hand-offs while it waits, so a worker
    // blocked in Synchronize cannot deadlock it. It does not terminate the thread: terminate
    // (or let Execute end) first. Throws VdlError when the thread calls it on itself.
    void WaitFor();

    // A nice value (see ThreadPriority); applied at once to a running thread, at start
    // otherwise. Give a thread its final priority before Resume: making a running thread more
    // urgent again needs a privilege (RLIMIT_NICE) that the station usually lacks. A refused
    // value leaves the thread as it was; the first refusal of the process goes to the
    // priority sink (SetPriorityRefusedSink).
    void SetPriority(int nice);
    int Priority() const { return priority_.load(); }

    // The thread's name as top -H, perf and gdb show it (at most 15 characters: longer names
    // are cut). Set before Resume; applied when the thread starts.
    void SetName(std::string name);
    const std::string& Name() const { return name_; }

    // Receives the one line about the first refused priority of the process (any thread).
    // Without a sink the line goes to standard error.
    static void SetPriorityRefusedSink(std::function<void(const std::string&)> sink);

    // Runs on the main thread after Execute has returned, through the hand-off, even though
    // the thread is terminated by then. Set it before Resume. Errors it throws are dropped.
    std::function<void()> OnTerminate;

    // Runs fn on the main thread and blocks until it has run; an exception thrown there is
    // thrown again here. On the main thread fn is called directly. A hand-off from a thread
    // already told to terminate is dropped: fn does not run and the caller sees no error. Once
    // the main thread has shut the queue, it throws VdlError (MainThread::kShutDownMessage).
    void Synchronize(const std::function<void()>& fn);

    // The thread's own loop; see WorkerLoop. PumpMessages and WaitPumping belong on this
    // thread; WaitPumping returns early (false) once the thread is terminated.
    WorkerLoop& Loop() { return loop_; }
    void PumpMessages(std::chrono::milliseconds max_wait = WorkerLoop::kMaxSlice) {
        loop_.PumpMessages(max_wait);
    }
    bool WaitPumping(std::chrono::milliseconds ms, const std::function<bool()>& also_stop = {},
                     std::chrono::milliseconds slice = WorkerLoop::kMaxSlice) {
        return loop_.WaitPumping(ms, also_stop, slice);
    }

    // What escaped Execute, if anything; read it after WaitFor.
    std::exception_ptr FatalException() const { return fatal_; }

    // The Td5Thread running the calling code, or nullptr on any other thread.
    static Td5Thread* Current();

  protected:
    virtual void Execute() = 0;
    // The termination step, on the thread after Execute: hands OnTerminate to the main thread.
    virtual void DoTerminate();

  private:
    void Run();
    void ApplyPriority(pid_t tid) const;

    std::mutex mu_;                    // guards start, parking and finishing
    std::condition_variable park_cv_;  // Suspend sleeps here
    std::condition_variable done_cv_;  // WaitFor off the main thread sleeps here
    std::atomic<bool> started_{false};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> suspended_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> priority_{ThreadPriority::kNormal};
    std::atomic<pid_t> tid_{0};
    std::string name_;
    std::exception_ptr fatal_;
    WorkerLoop loop_;
    std::mutex join_mu_;
    std::thread thread_;
};

// Holds a thread and, on release, terminates it, joins it and only then deletes it, while the
// whole derived object is still alive.
struct StopAndDelete {
    void operator()(Td5Thread* thread) const {
        thread->Terminate();
        thread->WaitFor();
        delete thread;
    }
};
template <class T>
using OwnedThread = std::unique_ptr<T, StopAndDelete>;

template <class T, class... Args>
OwnedThread<T> MakeOwnedThread(Args&&... args) {
    return OwnedThread<T>(new T(std::forward<Args>(args)...));
}

// The hand-off for any code off the main thread: inside a Td5Thread it is that thread's
// Synchronize (with its rule for terminated threads); elsewhere it is MainThread::Run.
void Synchronize(const std::function<void()>& fn);

}  // namespace vdl::platform
