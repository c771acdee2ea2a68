/*
 * Opens the lock file once; a failed try can be repeated.
 */
#include "ui/instancelock.h"

namespace vdl::ui {

bool InstanceLock::TryAcquire() {
    if (!lock_) lock_ = vdl::platform::LockedFile::OpenAppend(file_);
    return lock_.has_value();
}

}  // namespace vdl::ui
