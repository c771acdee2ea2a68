#pragma once
// The FTP settings record ("FTPSETTINGS", 2,306 bytes) as the uploads read it: the
// server, the log-on, the transfer mode, the log switch and the alarm uploads' remote folder.
// The cameras' periodic uploads use the same record; an empty server switches uploads off.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/settings/tregconfig.h"
#include "platform/record.h"

namespace vdl::engine {

class FtpSettingsRecord : public vdl::platform::Record<kFtpSettingsSize> {
  public:
    static FtpSettingsRecord FromImage(const FtpSettingsImage& image) {
        FtpSettingsRecord rec;
        rec.bytes = image.bytes;
        return rec;
    }

    // A host, optionally followed by ":" and a port number.
    std::string Server() const { return Text(0, 255); }
    void SetServer(std::string_view v) { SetText(0, 255, v); }
    std::string User() const { return Text(256, 255); }
    void SetUser(std::string_view v) { SetText(256, 255, v); }
    std::string Password() const { return Text(512, 255); }  // stored as typed
    void SetPassword(std::string_view v) { SetText(512, 255, v); }
    std::string PeriodicFolder() const { return Text(768, 255); }
    void SetPeriodicFolder(std::string_view v) { SetText(768, 255, v); }
    bool Passive() const { return Flag(1024); }
    void SetPassive(bool v) { SetFlag(1024, v); }
    bool WriteLog() const { return Flag(1025); }
    void SetWriteLog(bool v) { SetFlag(1025, v); }
    std::string AlarmFolder() const { return Text(1026, 255); }
    void SetAlarmFolder(std::string_view v) { SetText(1026, 255, v); }
};
static_assert(sizeof(FtpSettingsRecord) == kFtpSettingsSize);

}  // namespace vdl::engine
