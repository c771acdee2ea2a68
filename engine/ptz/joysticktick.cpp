/*
 * Passes one joystick reading through the checks, the model lookup and NextCode to the sender.
 */
#include "engine/ptz/joysticktick.h"

namespace vdl::engine {

std::string JoystickTick(JoystickPtz& joystick, PtzSender& sender, PtzCameraSource& cameras,
                         tmaincontext& context, const JoystickState& state, bool pan_enabled,
                         bool zoom_enabled) {
    if (!state.connected || !pan_enabled || sender.Busy()) return {};
    const int n = context.CurrentCamera.load();
    const auto camera = n >= 1 ? cameras.Camera(n) : std::nullopt;
    const auto models = cameras.Models();
    if (!camera || !models) return {};
    const tcameradefinition* model = FindCameraModel(*models, *camera->settings);
    if (model == nullptr) return {};
    // Comes after the checks because it moves the slot on: a blocked tick costs no turn, while a
    // code whose key the sender refuses has used its turn.
    const int code = joystick.NextCode(state, zoom_enabled);
    if (code == 0) return {};
    const std::string key = JoystickPtz::KeyFor(*model, code);
    return sender.SendPtzKey(key) ? key : std::string();
}

}  // namespace vdl::engine
