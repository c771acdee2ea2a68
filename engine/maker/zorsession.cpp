/*
 * Takes in a logged-on session, steers the camera through it and ends it with the library.
 */
#include "engine/maker/zorsession.h"

#include "engine/camera/makerfamily.h"

namespace vdl::engine::maker {

void ZorSession::Open(const ZorLibrary& library, std::uintptr_t handle) {
    std::lock_guard lock(mu_);
    library_ = &library;
    handle_ = handle;
}

void ZorSession::Close(const std::function<void()>& pump) {
    std::uintptr_t handle = 0;
    const ZorLibrary* library = nullptr;
    {
        std::lock_guard lock(mu_);
        library = library_;
        // The first Close takes both handle and library, so a second one returns without calling
        // anything.
        handle = handle_.exchange(0);
        library_ = nullptr;
        // A move in progress has finished; none can start on this handle any more.
        if (library == nullptr) return;
        library->CamStop(handle);
    }
    // Outside the lock, so a slow pump or logoff does not hold up Move, which now returns false.
    if (pump) pump();
    library->CamLogoff(handle);
}

bool ZorSession::Move(std::string_view key) {
    const auto code = ZorDirectionCode(key);
    if (!code) return false;
    std::lock_guard lock(mu_);
    if (library_ == nullptr || handle_.load() == 0) return false;
    library_->CamPosition(handle_.load(), *code);
    return true;
}

}  // namespace vdl::engine::maker
