/*
 * Counts the picture writes still owed under a mutex; waiters sleep until the count is zero or
 * their time runs out.
 */
#include "engine/camera/alarmpicture.h"

namespace vdl::engine {

void AlarmPictureGate::Owe() {
    std::lock_guard lock(mu_);
    ++owed_;
}

void AlarmPictureGate::Paid() {
    {
        std::lock_guard lock(mu_);
        if (owed_ > 0) --owed_;
    }
    paid_.notify_all();
}

bool AlarmPictureGate::Wait(std::chrono::milliseconds max) {
    std::unique_lock lock(mu_);
    return paid_.wait_for(lock, max, [this] { return owed_ == 0; });
}

}  // namespace vdl::engine
