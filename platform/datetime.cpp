#include "platform/datetime.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace vdl::platform {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// Day 0 of the stored date-time, 1899-12-30, counted from 1970-01-01.
constexpr std::int64_t kEpochShift = 25'569;
// 0001-01-01 and 9999-12-31 as stored day numbers; decoded values are kept inside them.
constexpr double kFirstDay = -693'593.0;
constexpr double kLastDay = 2'958'466.0;  // exclusive: the end of 9999-12-31

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date; exact integer arithmetic
// (the era-based method: 400-year eras of 146097 days).
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
    y -= m <= 2;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400 + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// Calendar day (days since 1899-12-30) and millisecond of the day, fields out of their
// range carried over the way mktime carries them (month 13 is January of the next year).
void Normalise(const LocalDateTime& t, std::int64_t& day, std::int64_t& ms) {
    const std::int64_t months = static_cast<std::int64_t>(t.year) * 12 + (t.month - 1);
    const std::int64_t y = FloorDiv(months, 12);
    const std::int64_t m = months - y * 12 + 1;
    const std::int64_t total_ms =
        ((static_cast<std::int64_t>(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 +
        t.millisecond;
    day = DaysFromCivil(y, m, 1) + (t.day - 1) + FloorDiv(total_ms, kMsPerDay) + kEpochShift;
    ms = total_ms - FloorDiv(total_ms, kMsPerDay) * kMsPerDay;
}

}  // namespace

double EncodeDateTime(const LocalDateTime& t) {
    std::int64_t day = 0, ms = 0;
    Normalise(t, day, ms);
    const double fraction = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    // Before 1899-12-30 the day counts down while the time of day still counts up: the value
    // is the negative day number minus the fraction (1899-12-29 06:00 is -1.25).
    return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

LocalDateTime DecodeDateTime(double days) {
    // Stored values come from files and the wire: anything not a date of years 1..9999
    // is kept inside that range instead of overflowing the integer conversion.
    if (!std::isfinite(days)) days = 0.0;
    if (days <= kFirstDay - 1.0) days = kFirstDay;  // 0001-01-01 runs from -693593 to -693594
    const double last_ms = kLastDay - 1.0 / static_cast<double>(kMsPerDay);
    if (days > last_ms) days = last_ms;  // would round up into year 10000

    // The integer part is the day (truncated toward zero), the absolute value of the
    // fraction is the time of day; so -0.25 and 0.25 are both 1899-12-30 06:00.
    const double whole = std::trunc(days);
    std::int64_t day = static_cast<std::int64_t>(whole);
    // Rounded to the nearest millisecond (ties to even, as the FPU rounds); subtracting the
    // whole part of a double is exact, so no precision is lost on the way.
    std::int64_t ms = static_cast<std::int64_t>(
        std::nearbyint(std::fabs(days - whole) * static_cast<double>(kMsPerDay)));
    if (ms >= kMsPerDay) {
        // 23:59:59.9996 rounds to midnight of the next calendar day. For days before 1899
        // that is also the next calendar day (day number + 1), not day number - 1.
        ms -= kMsPerDay;
        ++day;
    }
    LocalDateTime t;
    CivilFromDays(day - kEpochShift, t.year, t.month, t.day);
    t.hour = static_cast<int>(ms / 3'600'000);
    t.minute = static_cast<int>(ms / 60'000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.millisecond = static_cast<int>(ms % 1000);
    return t;
}

LocalDateTime ToLocal(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    const auto ms_total = duration_cast<milliseconds>(t.time_since_epoch()).count();
    const std::int64_t secs = FloorDiv(ms_total, 1000);
    const std::time_t tt = static_cast<std::time_t>(secs);
    std::tm tm{};
    LocalDateTime r;
    if (::localtime_r(&tt, &tm) == nullptr) return r;
    r.year = tm.tm_year + 1900;
    r.month = tm.tm_mon + 1;
    r.day = tm.tm_mday;
    r.hour = tm.tm_hour;
    r.minute = tm.tm_min;
    r.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // no leap second in a stored time
    r.millisecond = static_cast<int>(ms_total - secs * 1000);
    return r;
}

namespace {

// Offset of local time from UTC, in seconds, at the instant secs (seconds since 1970 UTC).
bool OffsetAt(std::int64_t secs, std::int64_t& offset) {
    const std::time_t tt = static_cast<std::time_t>(secs);
    std::tm tm{};
    if (::localtime_r(&tt, &tm) == nullptr) return false;
    offset = tm.tm_gmtoff;
    return true;
}

}  // namespace

std::chrono::system_clock::time_point FromLocal(const LocalDateTime& t) {
    // Out-of-range fields are carried first, so the zone only ever sees a real calendar time.
    std::int64_t day = 0, ms = 0;
    Normalise(t, day, ms);
    // The local fields read as if they were UTC; the real instant is that minus the offset in
    // force at the instant. The zone's offsets a day before and a day after are the only
    // candidates (changes are months apart).
    const std::int64_t as_utc = (day - kEpochShift) * 86'400 + ms / 1000;
    std::int64_t before = 0, after = 0;
    if (!OffsetAt(as_utc - 86'400, before)) before = 0;
    if (!OffsetAt(as_utc + 86'400, after)) after = before;
    auto fits = [&](std::int64_t offset) {
        std::int64_t real = 0;
        return OffsetAt(as_utc - offset, real) && real == offset;
    };
    const bool before_fits = fits(before);
    const bool after_fits = fits(after);
    std::int64_t secs;
    if (before_fits && after_fits) {
        // The autumn hour that occurs twice (03:00-03:59 in Finland): the first of the two
        // instants, the one still on summer time, whatever earlier calls have seen.
        secs = std::min(as_utc - before, as_utc - after);
    } else if (after_fits) {
        secs = as_utc - after;
    } else {
        // Either the only fitting offset, or the spring hour that never existed on the clock
        // (03:00-03:59 in Finland): read with the offset before the change, which names the
        // instant the clock shows an hour later (03:30 becomes 04:30 summer time).
        secs = as_utc - before;
    }
    using namespace std::chrono;
    return system_clock::time_point(
        duration_cast<system_clock::duration>(seconds(secs) + milliseconds(ms % 1000)));
}

int DayOfWeek(const LocalDateTime& t) {
    std::int64_t day = 0, ms = 0;
    Normalise(t, day, ms);
    // 1970-01-01 (day 25569) was a Thursday.
    const std::int64_t n = day - kEpochShift + 4;
    return static_cast<int>(n - FloorDiv(n, 7) * 7) + 1;
}

}  // namespace vdl::platform
