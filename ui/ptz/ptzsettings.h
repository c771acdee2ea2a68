#pragma once
// The switches of the pan-tilt-zoom side in the program-wide records.
#include <cstddef>

namespace vdl::ui {

// RACSETTINGS: the PTZ window needs no password ("allowptz").
inline constexpr std::size_t kAllowPtzOffset = 1320;
// BACKUP_SETTINGS: the joystick is used ("joycheck"); Timer1 and SDL start only then.
inline constexpr std::size_t kJoystickOnOffset = 848;

}  // namespace vdl::ui
