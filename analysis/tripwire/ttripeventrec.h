#pragma once
// One event of a tripwire counter file: 32 bytes, the event time (a date-time double) at 0 and
// the kind at 24; every other byte zero.
#include <cstdint>

#include "platform/record.h"

namespace vdl::analysis {

inline constexpr std::uint8_t kTripCrossing = 0;
inline constexpr std::uint8_t kTripAlive = 1;

class ttripeventrec : public vdl::platform::Record<32> {
  public:
    static ttripeventrec Make(double time, std::uint8_t kind) {
        ttripeventrec r;
        r.SetTime(time);
        r.SetKind(kind);
        return r;
    }
    double Time() const { return F64(0); }
    void SetTime(double v) { SetF64(0, v); }
    std::uint8_t Kind() const { return U8(24); }
    void SetKind(std::uint8_t v) { SetU8(24, v); }
};
static_assert(sizeof(ttripeventrec) == 32);

}  // namespace vdl::analysis
