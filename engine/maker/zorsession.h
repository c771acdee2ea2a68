#pragma once
// A camera's open Zor session, shared by its acquisition thread (which opens and closes it)
// and the pan-tilt commands (which move the camera through it from any thread). One lock
// covers a move and the close, so a move never reaches a session being logged off.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

#include "engine/maker/zorloader.h"

namespace vdl::engine::maker {

class ZorSession {
  public:
    // The session handle, 0 while none is open.
    std::uintptr_t Handle() const { return handle_.load(); }
    void Open(const ZorLibrary& library, std::uintptr_t handle);
    // CamStop, pump, CamLogoff, once per open session; the handle is 0 before CamStop runs.
    void Close(const std::function<void()>& pump);
    // Passes the key's direction code to CamPosition while a session is open. False when no
    // session is open or the key is not one of the eight directions (nothing is called).
    bool Move(std::string_view key);

  private:
    std::mutex mu_;
    std::atomic<std::uintptr_t> handle_{0};
    const ZorLibrary* library_ = nullptr;
};

}  // namespace vdl::engine::maker
