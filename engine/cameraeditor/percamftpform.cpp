/*
 * Moves the camera's FTP upload settings between the record and a plain form. Filling splits the
 * stored seconds into a number and a unit, the check returns the first refusal, and storing
 * multiplies the number back into seconds. Storing does not run the check itself.
 */
#include "engine/cameraeditor/percamftpform.h"

#include <algorithm>
#include <cstdint>

namespace vdl::engine {

PerCamFtpForm FillPerCamFtpForm(const twebcamsettings& s) {
    PerCamFtpForm f;
    f.sendftp = s.PeriodicFtp();
    std::int64_t seconds = s.FtpInterval();
    // Only the form gets the default; the record keeps 0 until the form is stored.
    if (seconds == 0) seconds = kDefaultFtpInterval;
    std::int64_t shown = seconds;
    // The largest unit that divides evenly wins: 7200 shows as 2 hours, 120 as 2 minutes, 90 as 90
    // seconds.
    if (seconds % 3600 == 0) {
        f.ComboBox1 = FtpUnit::kHours;
        shown = seconds / 3600;
    } else if (seconds % 60 != 0) {
        f.ComboBox1 = FtpUnit::kSeconds;
    } else {
        f.ComboBox1 = FtpUnit::kMinutes;
        shown = seconds / 60;
    }
    f.interval = static_cast<int>(std::clamp<std::int64_t>(shown, kFtpIntervalMin, kFtpIntervalMax));
    f.RadioButton1 = s.FixedFtpName();
    f.remfilename = s.FtpFileName();
    f.sendalarm = s.FtpOnAlarm();
    f.RadioButton3 = s.FixedAlarmFtpName();
    f.alarmfilename = s.AlarmFtpFileName();
    f.CheckBox1 = s.FtpPreset() != 0;
    f.SpinEdit1 = s.FtpPreset();
    return f;
}

std::optional<EditorRefusal> CheckPerCamFtpForm(const PerCamFtpForm& f) {
    // A name is required only when the upload is on and uses a fixed file name.
    if (f.sendftp && f.RadioButton1 && f.remfilename.empty())
        return EditorRefusal{kNeedFtpFileName, "remfilename"};
    if (f.sendalarm && f.RadioButton3 && f.alarmfilename.empty())
        return EditorRefusal{kNeedFtpFileName, "alarmfilename"};
    if (f.interval < kFtpIntervalMin) return EditorRefusal{kMinimumFtpInterval, "interval"};
    return std::nullopt;
}

void StorePerCamFtpForm(const PerCamFtpForm& f, twebcamsettings& s) {
    s.SetPeriodicFtp(f.sendftp);
    // With at most 3600 units, even hours give 12960000 seconds, which fits int32.
    const std::int32_t interval = std::clamp(f.interval, kFtpIntervalMin, kFtpIntervalMax);
    switch (f.ComboBox1) {
        case FtpUnit::kSeconds: s.SetFtpInterval(interval); break;
        case FtpUnit::kMinutes: s.SetFtpInterval(interval * 60); break;
        case FtpUnit::kHours: s.SetFtpInterval(interval * 3600); break;
    }
    s.SetFixedFtpName(f.RadioButton1);
    s.SetFtpFileName(f.remfilename);
    s.SetFtpOnAlarm(f.sendalarm);
    s.SetFixedAlarmFtpName(f.RadioButton3);
    s.SetAlarmFtpFileName(f.alarmfilename);
    // Preset 0 stands for no preset, so a checked box with 0 comes back unchecked.
    s.SetFtpPreset(f.CheckBox1 ? f.SpinEdit1 : 0);
}

}  // namespace vdl::engine
