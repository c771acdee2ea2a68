/*
 * Pins the byte layout of the backup settings record and the rules that turn the settings into the
 * next run time. The record tests compare the whole 856-byte image, so a setter that writes
 * outside its own field fails as well. The schedule tests build times with At and expect
 * NextBackupTime to give the next run, or 0 for never.
 */
#include "recordings/backup/backupschedule.h"

#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "recordings/backup/backupsettings.h"
#include "testing/golden.h"

namespace {

using vdl::platform::EncodeDateTime;
using vdl::platform::LocalDateTime;
using vdl::rec::BackupSettings;

// The result counts in days with the time as the fraction, so 2:00 adds 2/24.
double At(int y, int mo, int d, int h = 0, int mi = 0) {
    return EncodeDateTime(LocalDateTime{y, mo, d, h, mi, 0, 0});
}

TEST(BackupSettingsRecord, GoldenBytesOfEveryField) {
    BackupSettings s;
    s.SetAutoBackupOn(true);
    s.SetBackupFolder("/srv/varmuus");
    s.SetDatedSubfolder(true);
    s.SetOverwriteExisting(true);
    s.SetSchedule(3);
    s.SetTimeOfDay(0.25);
    s.SetWeekday(6);
    s.SetDayOfMonth(31);
    s.SetWriteLog(true);
    using namespace vdl::testing;
    // Schedule, weekday and month day hold different numbers (3, 6, 31), so two swapped offsets
    // would show. The two bytes at 257 are the dated subfolder and overwrite switches side by
    // side.
    EXPECT_TRUE(BytesEqual(s.Bytes(), ImageOf(856, {{0, {1}},
                                                    TextPatch(1, "/srv/varmuus"),
                                                    {257, {1, 1}},
                                                    I32Patch(260, 3),
                                                    F64Patch(264, 0.25),
                                                    I32Patch(272, 6),
                                                    I32Patch(276, 31),
                                                    {288, {1}}})));
}

TEST(BackupSettingsRecord, DefaultsLeaveTheRestOfTheRecordAlone) {
    BackupSettings s;
    s.bytes[849] = 7;  // a field of the main window's
    s.SetBackupDefaults();
    using namespace vdl::testing;
    // Auto backup and the dated subfolder are not among the patches: the defaults leave them off.
    // Byte 849 has to keep its 7.
    EXPECT_TRUE(BytesEqual(s.Bytes(), ImageOf(856, {{258, {1}},
                                                    I32Patch(260, 1),
                                                    I32Patch(272, 1),
                                                    I32Patch(276, 1),
                                                    {288, {1}},
                                                    {849, {7}}})));
}

// A setting past the end of the month becomes its last day: 30 in February 2023 gives 28, and 31
// in February 2024 gives 29. Smaller settings pass through, and 0 is not raised to 1.
TEST(BackupSchedule, MonthDayCutsToTheMonth) {
    struct Case {
        int year, month, setting, day;
    } cases[] = {
        {2024, 2, 29, 29}, {2023, 2, 29, 28},  {2023, 2, 30, 28},  {2024, 2, 31, 29},
        {2023, 4, 31, 30}, {2023, 11, 31, 30}, {2023, 12, 31, 31}, {2023, 4, 30, 30},
        {2023, 2, 15, 15}, {2023, 5, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vdl::rec::MonthDay(c.year, c.month, c.setting), c.day)
            << c.year << "-" << c.month << " setting " << c.setting;
}

// One row of the table. Weekdays run from 0 for Sunday to 6; a field that the row's schedule does
// not use holds only a filler.
struct NextCase {
    const char* what;
    int schedule;  // 1 daily, 2 weekly, 3 monthly
    int weekday;
    int month_day;
    double now;
    double expected;
};

TEST(BackupSchedule, NextBackupTimeTable) {
    const double two = 2.0 / 24;
    // A run time equal to now counts as past. The month day is cut anew for each month, so 31
    // gives 29 February and then 31 March. A month day outside the calendar means 31 days from
    // today: 20 December leads to 20 January. Weekdays outside 0 to 6 give 0, and the int32 limits
    // check that the range test itself does not overflow.
    const NextCase cases[] = {
        // 2024-01-01 is a Monday, 2023-12-31 a Sunday.
        {"daily before the time", 1, 0, 1, At(2024, 1, 1, 1), At(2024, 1, 1, 2)},
        {"daily after the time", 1, 0, 1, At(2024, 1, 1, 3), At(2024, 1, 2, 2)},
        {"daily at the time is tomorrow", 1, 0, 1, At(2024, 1, 1, 2), At(2024, 1, 2, 2)},
        {"weekly Monday, on Monday after", 2, 1, 1, At(2024, 1, 1, 3), At(2024, 1, 8, 2)},
        {"weekly Monday, on Monday before", 2, 1, 1, At(2024, 1, 1, 1), At(2024, 1, 1, 2)},
        {"weekly Monday, on Sunday", 2, 1, 1, At(2023, 12, 31, 23), At(2024, 1, 1, 2)},
        {"weekly Sunday, on Saturday", 2, 0, 1, At(2024, 1, 6, 12), At(2024, 1, 7, 2)},
        {"weekly Sunday, on Monday", 2, 0, 1, At(2024, 1, 1, 12), At(2024, 1, 7, 2)},
        {"monthly 31 on 15 Feb of a leap year", 3, 0, 31, At(2024, 2, 15, 12), At(2024, 2, 29, 2)},
        {"monthly 31 on 29 Feb after the time", 3, 0, 31, At(2024, 2, 29, 3), At(2024, 3, 31, 2)},
        {"monthly 31 on 29 Feb before the time", 3, 0, 31, At(2024, 2, 29, 1), At(2024, 2, 29, 2)},
        {"monthly 30 in January to February", 3, 0, 30, At(2023, 1, 31, 3), At(2023, 2, 28, 2)},
        {"monthly wraps the year", 3, 0, 5, At(2023, 12, 20, 3), At(2024, 1, 5, 2)},
        {"monthly day 0 falls back to 31 days", 3, 0, 0, At(2023, 12, 20, 3), At(2024, 1, 20, 2)},
        {"monthly day 40 falls back to 31 days", 3, 0, 40, At(2023, 12, 5, 3), At(2024, 1, 5, 2)},
        {"schedule 0 never runs", 0, 0, 1, At(2024, 1, 1, 1), 0},
        {"schedule 4 never runs", 4, 0, 1, At(2024, 1, 1, 1), 0},
        {"weekly day 7 never runs", 2, 7, 1, At(2024, 1, 1, 1), 0},
        {"weekly day -1 never runs", 2, -1, 1, At(2024, 1, 1, 1), 0},
        {"weekly day at the top of int32 never runs", 2, 2147483647, 1, At(2024, 1, 1, 1), 0},
        {"weekly day at the bottom of int32 never runs", 2, -2147483647 - 1, 1, At(2024, 1, 1, 1), 0},
    };
    for (const auto& c : cases) {
        BackupSettings s;
        s.SetAutoBackupOn(true);
        s.SetSchedule(c.schedule);
        s.SetWeekday(c.weekday);
        s.SetDayOfMonth(c.month_day);
        // Only the fraction counts: a date part left by the time picker changes nothing.
        s.SetTimeOfDay(41000 + two);
        // The tolerance, under a tenth of a millisecond in days, absorbs the rounding from adding
        // 41000 to the fraction.
        EXPECT_NEAR(vdl::rec::NextBackupTime(s, c.now), c.expected, 1e-9) << c.what;
    }
}

TEST(BackupSchedule, OffNeverRunsAndDatedFolderHasEightDigits) {
    BackupSettings s;
    s.SetBackupDefaults();
    // The defaults do choose the daily schedule, so the 0 comes from the auto backup switch alone.
    EXPECT_EQ(vdl::rec::NextBackupTime(s, At(2024, 1, 1, 1)), 0);
    // Month 3 and day 5 are padded to two digits, and the time of day plays no part.
    EXPECT_EQ(vdl::rec::DatedFolderName(LocalDateTime{2012, 3, 5, 23, 59, 0, 0}), "20120305/");
}

}  // namespace
