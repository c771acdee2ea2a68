#pragma once
// One station per program folder: the platform's exclusive file lock on the file "VDLPRO" of
// the program folder, held until the process ends. The kernel drops the lock with the
// process, so a crashed station never leaves a stale lock behind.
#include <filesystem>
#include <optional>

#include "platform/files.h"

namespace vdl::ui {

class InstanceLock {
  public:
    explicit InstanceLock(std::filesystem::path file) : file_(std::move(file)) {}
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process now holds the lock; false when another copy holds it (or the
    // file cannot be opened).
    bool TryAcquire();

  private:
    std::filesystem::path file_;
    std::optional<vdl::platform::LockedFile> lock_;
};

}  // namespace vdl::ui
