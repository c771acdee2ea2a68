#pragma once
// The station's clock. Wall time for stamps and stored times; the monotonic clock for
// every interval, time-out and rate limit (setting the wall clock back must not stall them).
// Code that measures or stamps takes a Clock& so tests can drive time (testing/fakeclock.h).
#include <chrono>

namespace vdl::platform {

class Clock {
  public:
    using WallTime = std::chrono::system_clock::time_point;
    using MonoTime = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual WallTime Now() const = 0;
    virtual MonoTime Monotonic() const = 0;
};

// The real clock; one process-wide instance.
Clock& SystemClock();

}  // namespace vdl::platform
