/*
 * Provides the clock that reads system time and steady time; callers share one instance, created
 * on first use.
 */
#include "platform/clock.h"

namespace vdl::platform {
namespace {

class RealClock final : public Clock {
  public:
    WallTime Now() const override { return std::chrono::system_clock::now(); }
    MonoTime Monotonic() const override { return std::chrono::steady_clock::now(); }
};

}  // namespace

Clock& SystemClock() {
    static RealClock clock;
    return clock;
}

}  // namespace vdl::platform
