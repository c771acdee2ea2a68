/*
 * Packs one camera's state into 18 bytes: flags, the time of the last frame and a recording mode.
 * tremotereplyrec copies the record in and out whole, so its size and offsets are part of the
 * reply's layout.
 */
#pragma once
// The status of one camera in a reply (18 bytes at reply offset 208).
#include <cstdint>

#include "platform/record.h"

namespace vdl::remote {

// Effective recording modes as the status sends them.
inline constexpr std::uint8_t kStatusModeMonitor = 255;
inline constexpr std::uint8_t kStatusModeMotion = 254;
inline constexpr std::uint8_t kStatusModeNoMotion = 253;
inline constexpr std::uint8_t kStatusModeEveryFrame = 0;

class tremotecamerastatus : public vdl::platform::Record<18> {
  public:
    bool running() const { return Flag(0); }
    void set_running(bool v) { SetFlag(0, v); }
    bool enabled() const { return Flag(1); }
    void set_enabled(bool v) { SetFlag(1, v); }
    bool motion_seen() const { return Flag(2); }
    void set_motion_seen(bool v) { SetFlag(2, v); }
    bool connection_lost() const { return Flag(3); }
    void set_connection_lost(bool v) { SetFlag(3, v); }
    // Starting at 8 puts the number at 208 + 8 = 216 in the reply, a multiple of eight.
    double last_frame_time() const { return F64(8); }
    void set_last_frame_time(double v) { SetF64(8, v); }
    bool patrol_running() const { return Flag(16); }
    void set_patrol_running(bool v) { SetFlag(16, v); }
    // Unsigned, since 253 to 255 would read as negative in a signed byte and match none of the
    // mode constants.
    std::uint8_t mode() const { return U8(17); }
    void set_mode(std::uint8_t v) { SetU8(17, v); }
};

}  // namespace vdl::remote
