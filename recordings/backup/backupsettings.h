#pragma once
// The first 289 bytes of BACKUP_SETTINGS: the scheduled backup and the root of the archive
// folder. The record is 856 bytes; the bytes past 288 belong to the main window's other
// settings and are kept as they are.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/record.h"

namespace vdl::rec {

inline constexpr std::size_t kBackupSettingsBytes = 856;
using BackupSettingsBytes = vdl::platform::Record<kBackupSettingsBytes>;

// The schedule at +260; any other value keeps the backup from running.
enum class BackupSchedule : std::int32_t { Daily = 1, Weekly = 2, Monthly = 3 };

class BackupSettings : public BackupSettingsBytes {
  public:
    BackupSettings() = default;
    explicit BackupSettings(const BackupSettingsBytes& image) { bytes = image.bytes; }

    bool AutoBackupOn() const { return Flag(0); }
    void SetAutoBackupOn(bool v) { SetFlag(0, v); }
    // The backup folder, also the root of the archive folders.
    std::string BackupFolder() const { return Text(1, 255); }
    void SetBackupFolder(std::string_view v) { SetText(1, 255, v); }
    bool DatedSubfolder() const { return Flag(257); }
    void SetDatedSubfolder(bool v) { SetFlag(257, v); }
    // Kept for the settings dialog; the backup always replaces what it finds.
    bool OverwriteExisting() const { return Flag(258); }
    void SetOverwriteExisting(bool v) { SetFlag(258, v); }
    std::int32_t Schedule() const { return I32(260); }
    void SetSchedule(std::int32_t v) { SetI32(260, v); }
    // A date-time of which only the fraction of the day counts.
    double TimeOfDay() const { return F64(264); }
    void SetTimeOfDay(double v) { SetF64(264, v); }
    // 0 Sunday .. 6 Saturday.
    std::int32_t Weekday() const { return I32(272); }
    void SetWeekday(std::int32_t v) { SetI32(272, v); }
    // 1..31; 29, 30 and 31 are cut to the month's last day.
    std::int32_t DayOfMonth() const { return I32(276); }
    void SetDayOfMonth(std::int32_t v) { SetI32(276, v); }
    bool WriteLog() const { return Flag(288); }
    void SetWriteLog(bool v) { SetFlag(288, v); }

    // The values a record missing from the registry starts with (the rest of bytes 0..288
    // stays zero): overwrite on, daily, Monday, the 1st, log on.
    void SetBackupDefaults() {
        SetOverwriteExisting(true);
        SetSchedule(static_cast<std::int32_t>(BackupSchedule::Daily));
        SetWeekday(1);
        SetDayOfMonth(1);
        SetWriteLog(true);
    }
};

}  // namespace vdl::rec
