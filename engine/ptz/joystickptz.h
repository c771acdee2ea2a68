#pragma once
// The joystick's choice of pan-tilt-zoom key, one per 100 ms tick. Wanted codes: buttons
// (1 zoom in, 2 zoom out), horizontal (3 left, 4 right), vertical (5 up, 6 down). Six slots
// take turns: 1 and 2 ask the buttons, 3 and 4 the horizontal, 5 and 6 the vertical code, so
// with two directions held each gets two ticks in a row.
#include <cstdint>
#include <string>

#include "engine/models/tcameradefinition.h"

namespace vdl::engine {

struct JoystickState {
    bool connected = false;
    // Positions 0..65535; the middle (30000..35000 exclusive) is the dead zone.
    int x = 32767;
    int y = 32767;
    bool button1 = false;
    bool button2 = false;
};

class JoystickPtz {
  public:
    static constexpr int kDeadLow = 30000;
    static constexpr int kDeadHigh = 35000;

    // The code of this tick (0: nothing to send). zoom_enabled: the PTZ window's zoom button is
    // enabled; without it the buttons ask for nothing.
    int NextCode(const JoystickState& state, bool zoom_enabled);
    // The model's key for a code; empty for 0.
    static std::string KeyFor(const tcameradefinition& model, int code);

    int LastSlot() const { return last_slot_; }

  private:
    int last_slot_ = 0;  // 0 before the first key: the first tick starts at slot 1
};

}  // namespace vdl::engine
