#pragma once
// Clears a busy flag on every way out of a scope, so a failed action never leaves it set.
#include <atomic>

namespace vdl::alarms {

class ClearOnExit {
  public:
    explicit ClearOnExit(std::atomic<bool>& flag) : flag_(flag) {}
    ~ClearOnExit() { flag_ = false; }
    ClearOnExit(const ClearOnExit&) = delete;
    ClearOnExit& operator=(const ClearOnExit&) = delete;

  private:
    std::atomic<bool>& flag_;
};

}  // namespace vdl::alarms
