#pragma once
// One station per program folder: an exclusive flock on the file "VDLPRO" of the program
// folder, held until the process ends. The kernel drops the lock with the process, so a
// crashed station never leaves a stale lock behind.
#include <filesystem>

namespace vdl::ui {

class InstanceLock {
  public:
    explicit InstanceLock(std::filesystem::path file) : file_(std::move(file)) {}
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process now holds the lock; false when another copy holds it (or the
    // file cannot be opened).
    bool TryAcquire();

  private:
    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace vdl::ui
