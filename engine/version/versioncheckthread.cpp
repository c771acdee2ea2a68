/*
 * Runs CheckVersion on the thread and keeps the result in outcome_, which the OnTerminate handler
 * passes to done.
 */
#include "engine/version/versioncheckthread.h"

namespace vdl::engine {

VersionCheckThread::VersionCheckThread(VersionRequest request, std::string stamp_digits,
                                       std::function<void(const VersionOutcome&)> done)
    : request_(std::move(request)), stamp_digits_(std::move(stamp_digits)) {
    SetName("versioncheck");
    OnTerminate = [this, done = std::move(done)] {
        if (done) done(outcome_);
    };
}

// Joins while the members still exist: Execute uses them, and the base destructor runs only after
// they are gone.
VersionCheckThread::~VersionCheckThread() {
    Terminate();
    WaitFor();
}

void VersionCheckThread::Execute() {
    outcome_ = CheckVersion(Loop(), request_, stamp_digits_);
}

}  // namespace vdl::engine
