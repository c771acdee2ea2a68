/*
 * Keeps the list of check threads: Start drops the finished ones and adds a new one, StopAll ends
 * them all. The stopping_ flag decides whether an outcome still reaches the caller's done.
 */
#include "engine/version/versionchecks.h"

#include <algorithm>

namespace vdl::engine {

void VersionChecks::Start(VersionRequest request, std::string stamp_digits,
                          std::function<void(const VersionOutcome&)> done) {
    Reap();
    // StopAll leaves the list empty, so clearing the flag cannot revive an outcome it dropped.
    stopping_ = false;
    auto thread = vdl::platform::MakeOwnedThread<VersionCheckThread>(
        std::move(request), std::move(stamp_digits),
        [this, done = std::move(done)](const VersionOutcome& outcome) {
            if (!stopping_ && done) done(outcome);
        });
    thread->Resume();
    threads_.push_back(std::move(thread));
}

void VersionChecks::StopAll() {
    // Set before the waits, during which an outcome may still be handed over.
    stopping_ = true;
    for (auto& t : threads_) t->Terminate();
    // WaitFor serves the hand-offs meanwhile, so a check handing over its outcome finishes.
    for (auto& t : threads_) t->WaitFor();
    threads_.clear();
}

std::size_t VersionChecks::Alive() const {
    return static_cast<std::size_t>(std::count_if(
        threads_.begin(), threads_.end(), [](const auto& t) { return !t->Finished(); }));
}

void VersionChecks::Reap() {
    std::erase_if(threads_, [](const auto& t) { return t->Finished(); });
}

}  // namespace vdl::engine
