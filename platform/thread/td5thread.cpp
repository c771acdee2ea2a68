#include "platform/thread/td5thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <system_error>

#include "platform/error.h"
#include "platform/thread/mainthread.h"

namespace vdl::platform {
namespace {

thread_local Td5Thread* t_current = nullptr;

}  // namespace

Td5Thread::Td5Thread() {
    loop_.SetStopFlag(&terminated_);
}

Td5Thread::~Td5Thread() {
    if (!Started()) return;
    if (Current() == this) {
        // Destroyed from its own Execute: joining would deadlock. This is a fault of the
        // owner; leave the thread to run out rather than abort the program.
        thread_.detach();
        return;
    }
    Terminate();
    WaitFor();
}

Td5Thread* Td5Thread::Current() {
    return t_current;
}

void Td5Thread::Resume() {
    std::lock_guard lk(mu_);
    if (!started_.load()) {
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            throw VdlError("Säiettä ei voitu käynnistää");
        }
        started_.store(true, std::memory_order_release);
        return;
    }
    if (suspended_.load()) {
        suspended_.store(false, std::memory_order_release);
        park_cv_.notify_all();
    }
}

void Td5Thread::Suspend() {
    if (Current() != this) return;
    std::unique_lock lk(mu_);
    if (Terminated()) return;
    suspended_.store(true, std::memory_order_release);
    park_cv_.wait(lk, [this] { return !suspended_.load() || Terminated(); });
    suspended_.store(false, std::memory_order_release);
}

void Td5Thread::Terminate() {
    {
        // Under the lock, so a thread about to park cannot miss it.
        std::lock_guard lk(mu_);
        terminated_.store(true, std::memory_order_release);
        park_cv_.notify_all();
    }
    loop_.Wake();
}

void Td5Thread::WaitFor() {
    if (Current() == this) throw VdlError("Säie ei voi odottaa itseään");
    if (!Started()) return;
    if (MainThread::IsMainThread()) {
        MainThread::WaitServing([this] { return Finished(); });
    } else {
        std::unique_lock lk(mu_);
        done_cv_.wait(lk, [this] { return Finished(); });
    }
    std::lock_guard lk(join_mu_);
    if (thread_.joinable()) thread_.join();
}

void Td5Thread::SetPriority(int nice) {
    priority_.store(nice);
    const pid_t tid = tid_.load();
    // A thread that has not started takes the value at its start; one that has ended may have
    // had its id reused by another thread.
    if (tid != 0 && !Finished()) ApplyPriority(tid);
}

void Td5Thread::ApplyPriority(pid_t tid) const {
    // Linux keeps a nice value per thread; errors (no privilege to go below the process's
    // value) leave the thread as it was.
    [[maybe_unused]] const int rc =
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid), priority_.load());
}

void Td5Thread::Synchronize(const std::function<void()>& fn) {
    if (MainThread::IsMainThread()) {
        fn();
        return;
    }
    if (Terminated()) return;
    MainThread::Run(fn);
}

void Td5Thread::DoTerminate() {
    // Not through Synchronize: the thread is usually terminated by now, and this hand-off
    // must still run.
    if (OnTerminate) MainThread::Run(OnTerminate);
}

void Td5Thread::Run() {
    t_current = this;
    const pid_t tid = gettid();
    tid_.store(tid);
    // A normal thread keeps what it inherited, so a station started with nice runs as asked.
    if (priority_.load() != ThreadPriority::kNormal) ApplyPriority(tid);
    try {
        Execute();
    } catch (...) {
        fatal_ = std::current_exception();
    }
    try {
        DoTerminate();
    } catch (...) {
        // A failing OnTerminate, or a queue already shut: the thread ends either way.
    }
    t_current = nullptr;
    {
        std::lock_guard lk(mu_);
        finished_.store(true, std::memory_order_release);
        done_cv_.notify_all();
    }
    // After this the owner may join and free the object: touch nothing of it below.
    MainThread::Wake();
}

void Synchronize(const std::function<void()>& fn) {
    if (Td5Thread* t = Td5Thread::Current()) {
        t->Synchronize(fn);
        return;
    }
    MainThread::Run(fn);
}

}  // namespace vdl::platform
