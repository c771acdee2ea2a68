#pragma once
// The alarm upload: the camera's last alarm picture to the FTP server of the FTP settings,
// either under a new "ALM" + camera name + month, day, hour, minute, second name, or under the
// camera's fixed alarm name, which is uploaded as name + ".new" and renamed over the old
// picture only once it has arrived whole. The FTP conversation and its errors go into
// FTPLOG.txt when the FTP settings ask for it.
#include <string>
#include <string_view>

#include "alarms/actions/alarmactionhost.h"
#include "engine/camera/twebcamsettings.h"
#include "platform/datetime.h"

namespace vdl::alarms {

void AlarmFtpUpload(AlarmRun& run);

// The remote name of an alarm upload (fixed: AlarmFtpFileName + ".new").
std::string AlarmFtpRemoteName(const vdl::engine::twebcamsettings& camera,
                               const vdl::platform::LocalDateTime& now);

// Where one upload's log lines go: the log, whether logging is on, and the local file.
struct AlarmFtpLogTarget {
    vdl::engine::FtpLogFile* file = nullptr;
    bool on = false;
    std::string local_file;
    const vdl::platform::Clock* clock = nullptr;
};
// "AlarmFTP: (" + local file + ") :" + date + " " + time + ": " + text.
void AlarmFtpLog(const AlarmFtpLogTarget& target, std::string_view text);
// The same with "AlarmFTPerr: ("; texts holding "301" (an interrupted request) are left out.
void AlarmFtpLogError(const AlarmFtpLogTarget& target, std::string_view text);

}  // namespace vdl::alarms
