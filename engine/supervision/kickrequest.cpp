#include "engine/supervision/kickrequest.h"

#include <utility>

namespace vdl::engine {

void KickRequest::Post() {
    if (!enabled_.load()) return;
    // The parking thread has marked itself parked before it gets here, so the request that
    // is pending now (cleared before its threads are resumed) will find it.
    if (pending_.exchange(true)) return;
    std::lock_guard lk(mu_);
    if (!poster_) {
        pending_.store(false);
        return;
    }
    ++posted_;
    try {
        poster_();
    } catch (...) {
        // Nothing was queued: let the next parking thread try again.
        pending_.store(false);
    }
}

void KickRequest::Connect(Poster poster) {
    std::lock_guard lk(mu_);
    poster_ = std::move(poster);
    pending_.store(false);
}

void KickRequest::SetEnabled(bool on) {
    if (!on) ++epoch_;
    enabled_.store(on);
    if (on) Post();
}

void KickRequest::Hold() {
    ++holds_;
    ++epoch_;
}

void KickRequest::Release() {
    if (holds_.load() > 0 && --holds_ == 0) Post();
}

}  // namespace vdl::engine
