#pragma once
// Timer1's work every 100 ms: when joystick 0 is connected and the PTZ window's pan button is
// enabled, at most one key of the current camera's model goes to SendPtzKey. Nothing while a
// command runs (the busy flag), and nothing for a camera without a model.
#include <string>

#include "engine/ptz/joystickptz.h"
#include "engine/ptz/ptzcamerasource.h"
#include "engine/ptz/ptzsender.h"

namespace vdl::engine {

// Returns the key sent, empty when none was.
std::string JoystickTick(JoystickPtz& joystick, PtzSender& sender, PtzCameraSource& cameras,
                         tmaincontext& context, const JoystickState& state, bool pan_enabled,
                         bool zoom_enabled);

}  // namespace vdl::engine
