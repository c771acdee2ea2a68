/*
 * One condition variable serves all cameras, so each post wakes every waiter, which then checks
 * its own camera's newest time again.
 */
#include "remote/frameboard.h"

namespace vdl::remote {

void FrameBoard::Post(int camera, double time) {
    {
        std::lock_guard lock(mu_);
        double& t = latest_[camera];
        // An older or equal time changes nothing, so the stored time never goes back.
        if (time > t) t = time;
    }
    cv_.notify_all();
}

double FrameBoard::WaitNewer(int camera, double after, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mu_);
    auto newest = [&] {
        auto it = latest_.find(camera);
        return it == latest_.end() ? 0.0 : it->second;
    };
    cv_.wait_for(lock, timeout, [&] { return newest() > after; });
    return newest();
}

}  // namespace vdl::remote
