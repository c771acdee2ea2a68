#include "alarms/manager/monostamp.h"

#include <chrono>

#include "platform/datetime.h"

namespace vdl::alarms {

std::optional<MonoStamp::MonoTime> MonoStamp::Read(double field,
                                                   const vdl::platform::Clock& clock) {
    if (field == 0) return std::nullopt;
    if (field != written_) {
        const auto now_wall = clock.Now();
        auto age = now_wall - vdl::platform::FromDateTime(field);
        if (age < decltype(age)::zero()) age = decltype(age)::zero();
        written_ = field;
        mono_ = clock.Monotonic() - std::chrono::duration_cast<MonoTime::duration>(age);
    }
    return mono_;
}

double MonoStamp::Write(const vdl::platform::Clock& clock) {
    mono_ = clock.Monotonic();
    written_ = vdl::platform::ToDateTime(clock.Now());
    // A written value of 0 would read as "none"; the station's dates are far from it.
    return written_;
}

}  // namespace vdl::alarms
