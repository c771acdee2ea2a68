#pragma once
// The BACKUP_SETTINGS fields the preferences edit, as a typed view of the byte image the
// station holds (the failover fields have their own view in alarms/failover). Every byte no
// accessor names is kept as it was: the record also carries the window's and the rotation's
// settings at +832 and beyond.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/settings/tregconfig.h"
#include "platform/record.h"

namespace vdl::ui {

class BackupPageFields : public vdl::platform::Record<vdl::engine::kBackupSettingsSize> {
  public:
    static BackupPageFields From(const vdl::engine::BackupSettingsImage& image) {
        BackupPageFields f;
        f.bytes = image.bytes;
        return f;
    }
    void CopyTo(vdl::engine::BackupSettingsImage& image) const { image.bytes = bytes; }

    // Backup periods at +260; any other stored value shows as daily.
    static constexpr std::int32_t kDaily = 1;
    static constexpr std::int32_t kWeekly = 2;
    static constexpr std::int32_t kMonthly = 3;

    bool BackupOn() const { return Flag(0); }
    void SetBackupOn(bool v) { SetFlag(0, v); }
    std::string BackupFolder() const { return Text(1, 255); }
    void SetBackupFolder(std::string_view v) { SetText(1, 255, v); }
    bool MakeSubfolder() const { return Flag(257); }
    void SetMakeSubfolder(bool v) { SetFlag(257, v); }
    bool Overwrite() const { return Flag(258); }
    void SetOverwrite(bool v) { SetFlag(258, v); }
    std::int32_t Period() const { return I32(260); }
    void SetPeriod(std::int32_t v) { SetI32(260, v); }
    // +264: the time of day of the run as a date-time (its fraction; 0.5 is 12:00).
    double RunTime() const { return F64(264); }
    void SetRunTime(double v) { SetF64(264, v); }
    // +272: weekday, 0 Sunday .. 6 Saturday. +276: day of the month.
    std::int32_t Weekday() const { return I32(272); }
    void SetWeekday(std::int32_t v) { SetI32(272, v); }
    std::int32_t DayOfMonth() const { return I32(276); }
    void SetDayOfMonth(std::int32_t v) { SetI32(276, v); }
    bool WriteLog() const { return Flag(288); }
    void SetWriteLog(bool v) { SetFlag(288, v); }
    // +312: frames skipped on the multi-camera view; +313: skip on the current camera too.
    std::uint8_t SkipFrames() const { return U8(312); }
    void SetSkipFrames(std::uint8_t v) { SetU8(312, v); }
    bool SkipCurrent() const { return U8(313) == 1; }
    void SetSkipCurrent(bool v) { SetFlag(313, v); }
    // +314: frames in a row without motion that make a camera quiet (0 means 3).
    std::uint8_t QuietFrames() const { return U8(314); }
    void SetQuietFrames(std::uint8_t v) { SetU8(314, v); }
    bool StartAllCameras() const { return U8(315) == 1; }
    void SetStartAllCameras(bool v) { SetFlag(315, v); }
    bool Joystick() const { return Flag(848); }
    void SetJoystick(bool v) { SetFlag(848, v); }
};

// Seconds since midnight of a date-time's time of day, and back (whole seconds).
int SecondsOfDay(double date_time);
double TimeOfDay(int seconds);

}  // namespace vdl::ui
