/*
 * Names the byte offsets of two fixed-size records, one describing a camera and one holding a file
 * name. The capability flags and the preset count have setters but no getters.
 */
#pragma once
// One camera of the camera table (command 744): 203 bytes, zero-filled before it is written.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/record.h"

namespace vdl::remote {

class tremotecamerarec : public vdl::platform::Record<203> {
  public:
    std::string name() const { return RawText(0, 32); }
    void set_name(std::string_view v) { SetRawText(0, 32, v); }
    // 32 characters and one byte more put this at 33; the same sum gives 66 for description and 66
    // + 127 + 1 = 194 for enabled.
    std::string address() const { return RawText(33, 32); }
    void set_address(std::string_view v) { SetRawText(33, 32, v); }
    std::string description() const { return RawText(66, 127); }
    void set_description(std::string_view v) { SetRawText(66, 127, v); }
    bool enabled() const { return Flag(194); }
    void set_enabled(bool v) { SetFlag(194, v); }
    // The same answer goes into bytes 195 and 200, and the two must stay equal whichever one a
    // reader looks at.
    void set_has_presets(bool v) { SetFlag(195, v); SetFlag(200, v); }
    void set_has_pan_tilt(bool v) { SetFlag(196, v); }
    void set_has_zoom(bool v) { SetFlag(197, v); }
    void set_has_focus(bool v) { SetFlag(198, v); }
    void set_has_auto_focus(bool v) { SetFlag(199, v); }
    void set_preset_count(std::uint8_t v) { SetU8(201, v); }
    void set_has_home(bool v) { SetFlag(202, v); }
};

// A recording name of command 745: the first 16 characters, lower-cased, as text[16].
class tremotefilename : public vdl::platform::Record<17> {
  public:
    std::string name() const { return RawText(0, 16); }
    void set_name(std::string_view v) { SetRawText(0, 16, v); }
};

}  // namespace vdl::remote
