/*
 * Carries the FTP settings from the record into the dialog's values and back. Storing doesn't
 * check anything itself, so the texts must pass the check first; the two switches need none.
 */
#include "alarms/editors/ftpsettingsform.h"

#include "alarms/editors/fieldcheck.h"

namespace vdl::alarms {

FtpSettingsForm FillFtpForm(const vdl::engine::FtpSettingsRecord& rec) {
    FtpSettingsForm f;
    f.rh = rec.Server();
    f.u = rec.User();
    f.p = rec.Password();
    f.rp = rec.PeriodicFolder();
    f.pm = rec.Passive();
    f.dl = rec.WriteLog();
    f.arp = rec.AlarmFolder();
    return f;
}

std::optional<FtpSettingsRefusal> CheckFtpForm(const FtpSettingsForm& f) {
    // The order here decides which field is named when several texts fail, since the first refusal
    // ends the check.
    const struct {
        const std::string& text;
        const char* field;
    } texts[] = {{f.rh, "rh"}, {f.u, "u"}, {f.p, "p"}, {f.rp, "rp"}, {f.arp, "arp"}};
    for (const auto& t : texts)
        if (auto message = CheckFieldText(t.text, 255)) return FtpSettingsRefusal{*message, t.field};
    return std::nullopt;
}

void StoreFtpForm(const FtpSettingsForm& f, vdl::engine::FtpSettingsRecord& rec) {
    rec.SetServer(f.rh);
    rec.SetUser(f.u);
    rec.SetPassword(f.p);
    rec.SetPeriodicFolder(f.rp);
    rec.SetPassive(f.pm);
    rec.SetWriteLog(f.dl);
    rec.SetAlarmFolder(f.arp);
}

}  // namespace vdl::alarms
