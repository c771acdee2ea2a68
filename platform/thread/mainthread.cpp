#include "platform/thread/mainthread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/error.h"

namespace vdl::platform {
namespace {

using Ms = std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

// Conditions that nobody Wake()s for are still seen this often.
constexpr Ms kRecheck{10};

// A queued hand-off. It lives on the stack of the worker that waits for it, which is why its
// state is only touched under the dispatcher's lock and it is signalled before unlocking.
struct Job {
    const std::function<void()>* fn = nullptr;
    std::exception_ptr error;
    bool done = false;
    bool failed = false;
    std::condition_variable cv;
};

struct Dispatcher {
    std::mutex mu;
    std::condition_variable main_cv;  // WaitServing and WaitForPending sleep here
    std::deque<Job*> queue;
    std::uint64_t wake_count = 0;
    bool shut_down = false;
    // Whether a wake-up event is on its way (one is enough: it serves everything queued when
    // it runs).
    bool wake_posted = false;
    // The application whose event loop serves the queue. Posting to it takes its own lock, not
    // mu: a worker posts after letting go of the queue, so the main thread never waits for a
    // post to take the queue's lock.
    std::mutex app_mu;
    QCoreApplication* app = nullptr;  // written under both locks
};

// Never destroyed: a worker may still look at it while the process exits.
Dispatcher& D() {
    static Dispatcher* const d = new Dispatcher;
    return *d;
}

std::atomic<std::thread::id> g_main_id{};

void OnPostedWake() {
    {
        std::lock_guard lk(D().mu);
        D().wake_posted = false;
    }
    MainThread::ServePending();
}

// Called with mu held: whether the caller is to post the wake-up (after letting mu go).
bool TakeWakeLocked(Dispatcher& d) {
    if (d.app == nullptr || d.wake_posted || d.shut_down) return false;
    d.wake_posted = true;
    return true;
}

// Under the application's lock, so it cannot go away under the post.
void PostWake(Dispatcher& d) {
    std::lock_guard lk(d.app_mu);
    if (d.app != nullptr) QMetaObject::invokeMethod(d.app, &OnPostedWake, Qt::QueuedConnection);
}

// Runs as the application is destroyed: no more posts to it.
void DetachQt() {
    std::lock_guard app_lk(D().app_mu);
    std::lock_guard lk(D().mu);
    D().app = nullptr;
    D().wake_posted = false;
}

}  // namespace

void MainThread::Init() {
    const auto self = std::this_thread::get_id();
    std::thread::id none{};
    g_main_id.compare_exchange_strong(none, self);
    if (g_main_id.load() != self) return;
    QCoreApplication* app = QCoreApplication::instance();
    Dispatcher& d = D();
    bool post = false;
    {
        std::lock_guard app_lk(d.app_mu);
        std::lock_guard lk(d.mu);
        if (app == nullptr || app == d.app) return;
        d.app = app;
        d.wake_posted = false;
        qAddPostRoutine(&DetachQt);
        post = !d.queue.empty() && TakeWakeLocked(d);
    }
    if (post) PostWake(d);
}

bool MainThread::IsMainThread() {
    return g_main_id.load() == std::this_thread::get_id();
}

void MainThread::Run(const std::function<void()>& fn) {
    if (IsMainThread()) {
        fn();
        return;
    }
    if (g_main_id.load() == std::thread::id{}) throw VdlError("Pääsäie ei ole käytettävissä");
    Dispatcher& d = D();
    Job job;
    job.fn = &fn;
    bool post = false;
    {
        std::lock_guard lk(d.mu);
        if (d.shut_down) throw VdlError(kShutDownMessage);
        d.queue.push_back(&job);
        d.main_cv.notify_all();
        post = TakeWakeLocked(d);
    }
    // A wake-up already served meanwhile (the job with it) costs the main loop one empty
    // turn, nothing more.
    if (post) PostWake(d);
    {
        std::unique_lock lk(d.mu);
        job.cv.wait(lk, [&] { return job.done || job.failed; });
        if (job.failed) throw VdlError(kShutDownMessage);
    }
    if (job.error) std::rethrow_exception(job.error);
}

std::size_t MainThread::ServePending() {
    if (!IsMainThread()) return 0;
    Dispatcher& d = D();
    std::unique_lock lk(d.mu);
    std::size_t budget = d.queue.size();
    std::size_t ran = 0;
    // One at a time from the shared queue: a hand-off that waits (nested) serves the rest.
    while (budget > 0 && !d.queue.empty()) {
        --budget;
        Job* job = d.queue.front();
        d.queue.pop_front();
        lk.unlock();
        std::exception_ptr error;
        try {
            (*job->fn)();
        } catch (...) {
            error = std::current_exception();
        }
        lk.lock();
        job->error = error;
        job->done = true;
        job->cv.notify_one();
        ++ran;
    }
    return ran;
}

bool MainThread::WaitServing(const std::function<bool()>& done, Ms timeout) {
    const auto now = SteadyClock::now();
    // Ms::max() and the like mean "no limit"; adding them to now would overflow.
    const auto room = std::chrono::duration_cast<Ms>(SteadyClock::time_point::max() - now);
    const auto deadline = timeout < room ? now + timeout : SteadyClock::time_point::max();
    const bool serve = IsMainThread();
    Dispatcher& d = D();
    for (;;) {
        std::uint64_t seen;
        {
            std::lock_guard lk(d.mu);
            seen = d.wake_count;
        }
        if (serve) ServePending();
        if (done()) return true;
        const auto t = SteadyClock::now();
        if (t >= deadline) return false;
        std::unique_lock lk(d.mu);
        d.main_cv.wait_until(lk, std::min(deadline, t + kRecheck),
                             [&] { return d.wake_count != seen || (serve && !d.queue.empty()); });
    }
}

void MainThread::WaitServing(const std::function<bool()>& done) {
    WaitServing(done, Ms::max());
}

void MainThread::Wake() {
    Dispatcher& d = D();
    std::lock_guard lk(d.mu);
    ++d.wake_count;
    d.main_cv.notify_all();
}

bool MainThread::WaitForPending(std::size_t n, Ms timeout) {
    Dispatcher& d = D();
    std::unique_lock lk(d.mu);
    return d.main_cv.wait_for(lk, timeout, [&] { return d.queue.size() >= n; });
}

void MainThread::Shutdown() {
    Dispatcher& d = D();
    std::lock_guard lk(d.mu);
    d.shut_down = true;
    for (Job* job : d.queue) {
        job->failed = true;
        job->cv.notify_one();
    }
    d.queue.clear();
    ++d.wake_count;
    d.main_cv.notify_all();
}

void MainThread::Reopen() {
    std::lock_guard lk(D().mu);
    D().shut_down = false;
}

bool MainThread::IsShutDown() {
    std::lock_guard lk(D().mu);
    return D().shut_down;
}

}  // namespace vdl::platform
