/*
 * Computes the next run by splitting now into a whole day and a fraction, then adding days to
 * today plus the set time of day. A set time that equals the present one counts as passed, so the
 * result lies after now. Monthly runs go through MonthDay, which fits the setting to the month's
 * length.
 */
#include "recordings/backup/backupschedule.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace vdl::rec {

namespace {

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    // The month must be 1 to 12, since it indexes this table directly.
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    return kDays[month - 1];
}

double DateOf(int year, int month, int day) {
    vdl::platform::LocalDateTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    return vdl::platform::EncodeDateTime(t);
}

double NextMonthly(const BackupSettings& s, double today, double time_now, double at) {
    const auto d = vdl::platform::DecodeDateTime(today);
    const int c = MonthDay(d.year, d.month, s.DayOfMonth());
    const bool this_month = c >= 1 && c <= DaysInMonth(d.year, d.month);
    // With the setting 15 on the 10th, this gives today + at + 5.
    if (this_month && c > d.day) return today + at + (c - d.day);
    if (c == d.day && time_now < at) return today + at;
    const int year = d.month == 12 ? d.year + 1 : d.year;
    const int month = d.month == 12 ? 1 : d.month + 1;
    const int next_day = MonthDay(year, month, s.DayOfMonth());
    // A day the month cannot have (a setting of 0 or past 31) falls back to a month's time.
    if (next_day < 1 || next_day > DaysInMonth(year, month)) return today + at + 31;
    // Subtracting day numbers carries over month and year ends: from 20 December to 15 January is
    // 26 days.
    return today + at + (DateOf(year, month, next_day) - today);
}

}  // namespace

int MonthDay(int year, int month, int day_setting) {
    if (month == 2 && (day_setting == 29 || day_setting == 30)) return DaysInMonth(year, 2);
    if (day_setting == 31) return DaysInMonth(year, month);
    return day_setting;
}

double NextBackupTime(const BackupSettings& s, double now) {
    if (!s.AutoBackupOn()) return 0;
    const double today = std::floor(now);
    const double time_now = now - today;
    // Drops any date part: 45000.25 gives 0.25, a quarter past midnight of the day, that is 06:00.
    const double at = s.TimeOfDay() - std::floor(s.TimeOfDay());
    switch (s.Schedule()) {
        case static_cast<int>(BackupSchedule::Daily):
            // With now 45000.75 and at 0.5, the time has passed and the result is 45001.5.
            return time_now < at ? today + at : today + 1 + at;
        case static_cast<int>(BackupSchedule::Weekly): {
            // A damaged record that names no day of the week (0 Sunday .. 6 Saturday) never runs.
            const std::int32_t weekday = s.Weekday();
            if (weekday < 0 || weekday > 6) return 0;
            const int wanted = weekday + 1;  // as DayOfWeek counts: 1 Sunday .. 7 Saturday
            const int day = vdl::platform::DayOfWeek(vdl::platform::DecodeDateTime(today));
            if (day == wanted) return time_now < at ? today + at : today + 7 + at;
            int ahead = wanted - day;
            // Monday is wanted 2; on a Friday, day 6, ahead is 2 - 6 = -4, and adding 7 gives 3
            // days.
            if (ahead < 0) ahead += 7;
            return today + at + ahead;
        }
        case static_cast<int>(BackupSchedule::Monthly):
            return NextMonthly(s, today, time_now, at);
        default:
            return 0;
    }
}

std::string DatedFolderName(const vdl::platform::LocalDateTime& day) {
    char text[32];
    // Zero padding makes the names sort by date: 5 March 2024 gives "20240305/".
    std::snprintf(text, sizeof text, "%04d%02d%02d/", day.year, day.month, day.day);
    return text;
}

}  // namespace vdl::rec
