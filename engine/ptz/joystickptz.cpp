/*
 * Turns a joystick position into at most one code per call, remembering the slot that answered
 * last so that held directions share the ticks.
 */
#include "engine/ptz/joystickptz.h"

namespace vdl::engine {

int JoystickPtz::NextCode(const JoystickState& s, bool zoom_enabled) {
    const bool x_dead = s.x > kDeadLow && s.x < kDeadHigh;
    const bool y_dead = s.y > kDeadLow && s.y < kDeadHigh;
    if (x_dead && y_dead && !s.button1 && !s.button2) return 0;
    // Exactly 30000 or 35000 is outside the dead zone but still gives code 0.
    const int horizontal = s.x < kDeadLow ? 3 : s.x > kDeadHigh ? 4 : 0;
    const int vertical = s.y < kDeadLow ? 5 : s.y > kDeadHigh ? 6 : 0;
    int buttons = 0;
    if (zoom_enabled) {
        if (s.button1) buttons = 1;
        if (s.button2) buttons = 2;
    }
    // With left and up held after slot 3, the next calls give 3, 5, 5, 3. When no slot answers,
    // last_slot_ keeps its value.
    int slot = last_slot_;
    for (int tries = 0; tries < 6; ++tries) {
        slot = slot % 6 + 1;
        const int code = slot <= 2 ? buttons : slot <= 4 ? horizontal : vertical;
        if (code != 0) {
            last_slot_ = slot;
            return code;
        }
    }
    return 0;
}

std::string JoystickPtz::KeyFor(const tcameradefinition& model, int code) {
    switch (code) {
        case 1: return model.PtzZoomIn();
        case 2: return model.PtzZoomOut();
        case 3: return model.PtzLeft();
        case 4: return model.PtzRight();
        case 5: return model.PtzUp();
        case 6: return model.PtzDown();
        default: return {};
    }
}

}  // namespace vdl::engine
