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
#include "recordings/backup/backupsettings.h"

namespace vdl::ui {

// The backup part (+0..+288) is the backup runner's own view of the record; the page adds the
// frame-skip, quiet-frame, start-all and joystick bytes.
class BackupPageFields : public vdl::rec::BackupSettings {
  public:
    static_assert(vdl::rec::kBackupSettingsBytes == vdl::engine::kBackupSettingsSize);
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
