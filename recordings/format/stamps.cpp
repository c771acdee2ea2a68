/*
 * Converts between date-times and the digit strings used in recordings: a 14-digit stamp down to
 * the second and a 10-digit one down to the hour. Parsing reads fixed columns through Field,
 * checks the ranges and only then encodes the value. Zero stands for "no time", so unreadable text
 * is not an error to the caller, whereas formatting a number outside two digits throws.
 */
#include "recordings/format/stamps.h"

#include <optional>

#include "platform/error.h"

namespace vdl::rec {
namespace {

// Digits only: a sign, a blank or anything else makes the field unreadable.
std::optional<int> Field(std::string_view text, std::size_t from, std::size_t len) {
    if (text.size() < from + len) return std::nullopt;
    int v = 0;
    for (std::size_t i = from; i < from + len; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Needs m from 1 to 12, since it indexes the table; ValidDate tests the month before calling it.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

bool ValidDate(int y, int mo, int d) {
    return y >= 1 && y <= 9999 && mo >= 1 && mo <= 12 && d >= 1 && d <= DaysInMonth(y, mo);
}

// Pads with zeros so that the later fields keep their columns: year 987 becomes "0987".
std::string FourDigits(int y) {
    std::string s = std::to_string(y);
    return s.size() < 4 ? std::string(4 - s.size(), '0') + s : s;
}

}  // namespace

std::string TwoDigits(int n) {
    if (n < 0 || n > 99) throw platform::VdlError("Twostring out of range");
    return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// 5 March 2024 at 07:45 gives "2024030507"; the minutes are dropped.
std::string HourFileStamp(const platform::LocalDateTime& t) {
    return std::to_string(t.year) + TwoDigits(t.month) + TwoDigits(t.day) + TwoDigits(t.hour);
}

std::string HourFileStamp(double datetime) {
    return HourFileStamp(platform::DecodeDateTime(datetime));
}

std::string TimestampText(const platform::LocalDateTime& t) {
    return FourDigits(t.year) + TwoDigits(t.month) + TwoDigits(t.day) + TwoDigits(t.hour) +
           TwoDigits(t.minute) + TwoDigits(t.second);
}

std::string TimestampText(double datetime) {
    return TimestampText(platform::DecodeDateTime(datetime));
}

double ParseTimestamp(std::string_view text) {
    const auto year = Field(text, 0, 4);
    const auto month = Field(text, 4, 2);
    const auto day = Field(text, 6, 2);
    const auto hour = Field(text, 8, 2);
    const auto minute = Field(text, 10, 2);
    if (!year || !month || !day || !hour || !minute) return 0;
    // Seconds that are missing or not digits count as 0, but readable ones above 59 make the whole
    // stamp invalid. So "202403050745" parses as 07:45:00, while "20240305074575" gives 0.
    const int second = Field(text, 12, 2).value_or(0);
    if (!ValidDate(*year, *month, *day) || *hour > 23 || *minute > 59 || second > 59) return 0;
    platform::LocalDateTime t;
    t.year = *year;
    t.month = *month;
    t.day = *day;
    t.hour = *hour;
    t.minute = *minute;
    t.second = second;
    return platform::EncodeDateTime(t);
}

bool SameTimestamp(std::string_view a, std::string_view b) {
    // Text after the 14 digits is ignored. substr shortens the count for shorter text, so a short
    // stamp equals only the same short text.
    return a.substr(0, 14) == b.substr(0, 14);
}

double HourFileStartTime(std::string_view name) {
    const auto slash = name.find_last_of('/');
    // The directory part goes first, because the digits are read from column 0.
    // "/rec/2024030507.mjpg" gives 5 March 2024 07:00:00, and whatever follows the ten digits is
    // not looked at.
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const auto year = Field(name, 0, 4);
    const auto month = Field(name, 4, 2);
    const auto day = Field(name, 6, 2);
    const auto hour = Field(name, 8, 2);
    if (!year || !month || !day || !hour) return 0;
    if (!ValidDate(*year, *month, *day) || *hour > 23) return 0;
    platform::LocalDateTime t;
    t.year = *year;
    t.month = *month;
    t.day = *day;
    t.hour = *hour;
    t.minute = 0;
    t.second = 0;
    return platform::EncodeDateTime(t);
}

}  // namespace vdl::rec
