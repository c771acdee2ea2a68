#pragma once
// When the scheduled backup runs next, as pure functions of the settings and the present
// time (a stored date-time: days since 1899-12-30, local time), so every case can be computed
// for any day.
#include <string>

#include "platform/datetime.h"
#include "recordings/backup/backupsettings.h"

namespace vdl::rec {

// The day a monthly backup falls on in that month: 29 and 30 are cut to February's last day,
// 31 to the last day of any month; other values are given back as they are.
int MonthDay(int year, int month, int day_setting);

// The date-time of the next backup after now; 0 when the backup is off or the schedule is not
// daily, weekly or monthly.
double NextBackupTime(const BackupSettings& settings, double now);

// The dated sub-folder of one run: "YYYYMMDD/".
std::string DatedFolderName(const vdl::platform::LocalDateTime& day);

}  // namespace vdl::rec
