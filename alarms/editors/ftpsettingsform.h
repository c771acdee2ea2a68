#pragma once
// What the FTP settings dialog ("FTP - yleiset asetukset") shows and checks, without widgets:
// its seven controls over the FTP settings record.
#include <optional>
#include <string>

#include "engine/settings/ftpsettingsrecord.h"

namespace vdl::alarms {

inline constexpr const char* kFtpDialogCaption = "FTP - yleiset asetukset";

struct FtpSettingsForm {
    std::string rh, u, p, rp, arp;  // server, user, password, periodic and alarm folders
    bool pm = false, dl = false;    // passive mode, write FTPLOG.txt
};

struct FtpSettingsRefusal {
    std::string message;
    std::string field;
};

FtpSettingsForm FillFtpForm(const vdl::engine::FtpSettingsRecord& rec);
// Every text must fit its 255 characters and the code page; the password is kept as typed.
std::optional<FtpSettingsRefusal> CheckFtpForm(const FtpSettingsForm& form);
// Stores the controls; the bytes no control names keep their values.
void StoreFtpForm(const FtpSettingsForm& form, vdl::engine::FtpSettingsRecord& rec);

}  // namespace vdl::alarms
