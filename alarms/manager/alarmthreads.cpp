/*
 * Keeps started threads in one list under mu_ and, to end them, moves them out of it in batches,
 * so that the waiting is done without the lock. Start checks the closed flag and the cameras being
 * joined under the same lock the joins use to set them. A start therefore either lands in the list
 * before a join empties it, or is refused.
 */
#include "alarms/manager/alarmthreads.h"

#include <algorithm>

#include "platform/thread/mainthread.h"

namespace vdl::alarms {

AlarmThreads::~AlarmThreads() {
    JoinAll();
}

bool AlarmThreads::Start(std::unique_ptr<talarmthread> thread) {
    // Before the lock, because Reap takes mu_ itself and a std::mutex cannot be locked twice by
    // one thread.
    Reap();
    talarmthread* started = thread.get();
    {
        std::lock_guard lk(mu_);
        const auto* camera = thread->Job().camera;
        if (closed_ || std::find(joining_.begin(), joining_.end(), camera) != joining_.end())
            return false;
        threads_.push_back(std::move(thread));
        // Resumed under the lock, so a join that follows sees a started thread.
        try {
            started->Resume();
        } catch (...) {
            // Still under the lock, so the last entry is the one just added.
            threads_.pop_back();
            return false;
        }
    }
    return true;
}

std::vector<std::unique_ptr<talarmthread>> AlarmThreads::TakeFinished() {
    std::vector<std::unique_ptr<talarmthread>> done;
    std::lock_guard lk(mu_);
    for (auto it = threads_.begin(); it != threads_.end();) {
        if ((*it)->Finished()) {
            done.push_back(std::move(*it));
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
    return done;
}

std::vector<std::unique_ptr<talarmthread>> AlarmThreads::TakeCamera(
    const vdl::engine::twebcam* camera) {
    std::vector<std::unique_ptr<talarmthread>> taken;
    std::lock_guard lk(mu_);
    for (auto it = threads_.begin(); it != threads_.end();) {
        // A null camera takes every thread, which JoinAll relies on.
        if (!camera || (*it)->Job().camera == camera) {
            (*it)->Terminate();
            taken.push_back(std::move(*it));
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

void AlarmThreads::Reap() {
    // Joined outside the lock: a finishing thread may itself be starting another one.
    for (auto& t : TakeFinished()) t->WaitFor();
}

void AlarmThreads::JoinCamera(const vdl::engine::twebcam* camera) {
    {
        std::lock_guard lk(mu_);
        joining_.push_back(camera);
    }
    // A thread being joined may start one more of the camera's threads before it notices;
    // that start is refused, so the loop ends.
    for (;;) {
        auto taken = TakeCamera(camera);
        if (taken.empty()) break;
        for (auto& t : taken) t->WaitFor();
    }
    std::lock_guard lk(mu_);
    // Erases one entry only, so when two joins of a camera overlap, starts stay refused until the
    // later one ends.
    joining_.erase(std::find(joining_.begin(), joining_.end(), camera));
}

void AlarmThreads::JoinAll() {
    {
        std::lock_guard lk(mu_);
        closed_ = true;
    }
    for (;;) {
        auto taken = TakeCamera(nullptr);
        if (taken.empty()) break;
        for (auto& t : taken) t->WaitFor();
    }
}

std::size_t AlarmThreads::Count() const {
    std::lock_guard lk(mu_);
    return threads_.size();
}

// Reaps at each check, as a finished thread stays in the list, and in Count, until it is taken
// out.
bool AlarmThreads::WaitIdle(std::chrono::milliseconds timeout) {
    return vdl::platform::MainThread::WaitServing(
        [this] {
            Reap();
            return Count() == 0;
        },
        timeout);
}

}  // namespace vdl::alarms
