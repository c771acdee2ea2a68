#pragma once
// The owner of the running version checks (the start-up one and the operator's): each runs on
// a thread of its own and hands its outcome to the main thread. StopAll, at close, interrupts
// every check still waiting on the network, joins them and drops their outcomes.
#include <functional>
#include <string>
#include <vector>

#include "engine/version/versioncheckthread.h"

namespace vdl::engine {

class VersionChecks {
  public:
    VersionChecks() = default;
    ~VersionChecks() { StopAll(); }
    VersionChecks(const VersionChecks&) = delete;
    VersionChecks& operator=(const VersionChecks&) = delete;

    // Main thread. done runs on the main thread once the check has ended, unless StopAll came
    // first. Throws VdlError when no thread can be had.
    void Start(VersionRequest request, std::string stamp_digits,
               std::function<void(const VersionOutcome&)> done);
    void StopAll();
    std::size_t Alive() const;

  private:
    void Reap();
    bool stopping_ = false;
    std::vector<vdl::platform::OwnedThread<VersionCheckThread>> threads_;
};

}  // namespace vdl::engine
