#pragma once
// EXTRA: the camera base folder and the main window's state at close (264 bytes).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/record.h"

namespace vdl::engine {

class textrarec : public vdl::platform::Record<264> {
  public:
    // Folder of webcams.def and of the camera folders, ending in "/". Empty in a fresh
    // record; the store puts the program folder there when it reads an empty one.
    std::string CameraBaseFolder() const { return Text(0, 255); }
    void SetCameraBaseFolder(std::string_view v) { SetText(0, 255, v); }
    // 0 normal, 1 minimised, 2 maximised.
    std::int32_t WindowState() const { return I32(260); }
    void SetWindowState(std::int32_t v) { SetI32(260, v); }
};
static_assert(sizeof(textrarec) == 264);

}  // namespace vdl::engine
