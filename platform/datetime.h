#pragma once
// The stored date-time: a double counting days since 1899-12-30 00:00, the fraction being the
// time of day, in local time (as the station has always stored it).
#include <chrono>
#include <cstdint>

namespace vdl::platform {

struct LocalDateTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// Calendar arithmetic only, no time zone: exact for every date from year 1 to 9999.
double EncodeDateTime(const LocalDateTime& t);
LocalDateTime DecodeDateTime(double days);

// Between wall time and local calendar time in the process's time zone (TZ).
LocalDateTime ToLocal(std::chrono::system_clock::time_point t);
std::chrono::system_clock::time_point FromLocal(const LocalDateTime& t);

inline double ToDateTime(std::chrono::system_clock::time_point t) {
    return EncodeDateTime(ToLocal(t));
}
inline std::chrono::system_clock::time_point FromDateTime(double days) {
    return FromLocal(DecodeDateTime(days));
}

// Day of week as the station counts it: 1 = Sunday .. 7 = Saturday.
int DayOfWeek(const LocalDateTime& t);

}  // namespace vdl::platform
