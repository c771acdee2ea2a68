/*
 * Lets other threads run work on the one thread that owns the network loop. Post queues a function
 * under the lock and wakes the loop, Execute runs the queue between slices of pumping, and Call
 * adds a flag to wait on.
 */
#include "remote/remotenetthread.h"

#include <atomic>
#include <memory>

#include "platform/thread/mainthread.h"
#include "platform/thread/posixpollbackend.h"

namespace vdl::remote {

RemoteNetThread::RemoteNetThread(vdl::platform::Clock& clock)
    : loop_(clock, std::make_unique<vdl::platform::PosixPollBackend>()) {
    loop_.SetStopFlag(&stop_);
    SetName("vdl-remote-net");
}

RemoteNetThread::~RemoteNetThread() { Stop(); }

void RemoteNetThread::Stop() {
    // The flag must be set before the wake, or the loop could wake, see nothing and go on.
    stop_ = true;
    Terminate();
    loop_.Wake();
    WaitFor();
}

void RemoteNetThread::Post(std::function<void()> fn) {
    {
        std::lock_guard lock(mu_);
        posted_.push_back(std::move(fn));
    }
    loop_.Wake();
}

void RemoteNetThread::Call(const std::function<void()>& fn) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    Post([fn, done] {
        fn();
        done->store(true);
        vdl::platform::MainThread::Wake();
    });
    if (vdl::platform::MainThread::IsMainThread()) {
        vdl::platform::MainThread::WaitServing([&] { return done->load(); });
    } else {
        while (!done->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void RemoteNetThread::RunPosted() {
    std::vector<std::function<void()>> work;
    {
        // The queue is swapped out so functions run without the lock; one that calls Post does not
        // deadlock, and its work waits for the next pass.
        std::lock_guard lock(mu_);
        work.swap(posted_);
    }
    for (auto& fn : work) {
        try {
            fn();
        } catch (...) {
            // A connection's failure must not end the thread that serves every connection.
        }
    }
}

void RemoteNetThread::Execute() {
    while (!stop_.load()) {
        RunPosted();
        loop_.PumpMessages(vdl::platform::WorkerLoop::kQuietSlice);
    }
    RunPosted();
}

}  // namespace vdl::remote
