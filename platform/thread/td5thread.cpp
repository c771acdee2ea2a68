#include "platform/thread/td5thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/error.h"
#include "platform/thread/mainthread.h"

namespace vdl::platform {
namespace {

thread_local Td5Thread* t_current = nullptr;

// The first refused priority of the process is reported; later ones would only repeat it.
std::atomic<bool> g_priority_refusal_reported{false};
std::mutex g_priority_sink_mu;
std::function<void(const std::string&)> g_priority_sink;

void ReportPriorityRefused(const std::string& thread_name, int nice, int error) {
    if (g_priority_refusal_reported.exchange(true)) return;
    const std::string line = "Säikeen " + (thread_name.empty() ? std::string("?") : thread_name) +
                             " prioriteettia " + std::to_string(nice) +
                             " ei voitu asettaa: " + std::strerror(error);
    std::lock_guard lk(g_priority_sink_mu);
    if (g_priority_sink) {
        try {
            g_priority_sink(line);
        } catch (...) {
        }
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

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

void Td5Thread::Suspend(const std::function<void()>& on_parked) {
    if (Current() != this) return;
    std::unique_lock lk(mu_);
    if (Terminated()) return;
    suspended_.store(true, std::memory_order_release);
    if (on_parked) {
        try {
            on_parked();
        } catch (...) {
            // The thread parks all the same; a stop still wakes it.
        }
    }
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
    // Asking again for the value the thread has costs nothing and can never be refused.
    if (priority_.exchange(nice) == nice) return;
    const pid_t tid = tid_.load();
    // A thread that has not started takes the value at its start; one that has ended may have
    // had its id reused by another thread.
    if (tid != 0 && !Finished()) ApplyPriority(tid);
}

void Td5Thread::ApplyPriority(pid_t tid) const {
    // Linux keeps a nice value per thread; a refusal (no privilege to go below the process's
    // value) leaves the thread as it was.
    const int nice = priority_.load();
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) != 0) {
        ReportPriorityRefused(name_, nice, errno);
    }
}

void Td5Thread::SetName(std::string name) {
    if (name.size() > 15) name.resize(15);
    name_ = std::move(name);
}

void Td5Thread::SetPriorityRefusedSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lk(g_priority_sink_mu);
    g_priority_sink = std::move(sink);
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
    if (!name_.empty()) pthread_setname_np(pthread_self(), name_.c_str());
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
