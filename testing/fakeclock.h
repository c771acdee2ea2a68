#pragma once
// A clock that moves only when the test says so.
#include <atomic>
#include <chrono>

#include "platform/clock.h"

namespace vdl::testing {

class FakeClock final : public vdl::platform::Clock {
  public:
    explicit FakeClock(WallTime start = WallTime{} + std::chrono::hours(24 * 365 * 56))
        : wall_(start.time_since_epoch().count()), mono_(0) {}

    WallTime Now() const override { return WallTime(WallTime::duration(wall_.load())); }
    MonoTime Monotonic() const override { return MonoTime(MonoTime::duration(mono_.load())); }

    // Moves both clocks forward.
    void Advance(std::chrono::nanoseconds d) {
        wall_ += std::chrono::duration_cast<WallTime::duration>(d).count();
        mono_ += std::chrono::duration_cast<MonoTime::duration>(d).count();
    }
    // Sets the wall clock only (as a user or NTP would); the monotonic clock is untouched.
    void SetWall(WallTime t) { wall_ = t.time_since_epoch().count(); }

  private:
    std::atomic<WallTime::rep> wall_;
    std::atomic<MonoTime::rep> mono_;
};

}  // namespace vdl::testing
