#pragma once
// A camera's alarm date-time field (start, last motion, last local or remote alarm) read as
// an instant of the monotonic clock, so that grace times, the motion filter and the rate
// limits measure real time: setting the wall clock back or forth neither silences alarms
// nor lets extra ones through.
//
// The field keeps its wall-clock value (the station shows and stores it); this stamp
// remembers the monotonic instant of the value it wrote. A value written by someone else
// (the camera at its start, a camera-pushed alarm) is taken as that far in the past on the
// wall clock at the moment it is first seen, never in the future.
#include <optional>

#include "platform/clock.h"

namespace vdl::alarms {

class MonoStamp {
  public:
    using MonoTime = vdl::platform::Clock::MonoTime;

    // nullopt when the field is 0 (none).
    std::optional<MonoTime> Read(double field, const vdl::platform::Clock& clock);
    // Now; returns the wall value to store in the field.
    double Write(const vdl::platform::Clock& clock);

  private:
    double written_ = 0;
    MonoTime mono_{};
};

}  // namespace vdl::alarms
