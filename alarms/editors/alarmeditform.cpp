/*
 * Moves alarm settings between a record and the editor's plain form values. Filling clamps numbers
 * into the editor's ranges, checking returns the first refusal found, and storing writes the form
 * back without checking again, so a check must come first. Copying the global settings and
 * clearing the boxes change just the form; the record sees them when the form is stored.
 */
#include "alarms/editors/alarmeditform.h"

#include <algorithm>
#include <cstdlib>

#include "alarms/editors/fieldcheck.h"

namespace vdl::alarms {

void ShowRate(std::int32_t stored, AlarmEditForm& form) {
    // The sign carries the unit: -30 shows as 30 seconds, 30 as 30 minutes, and -2000 as 1440
    // seconds. Comparing before negating also keeps the lowest 32-bit value from overflowing.
    if (stored < 0) {
        form.maxalmrate = stored < -kRateMax ? kRateMax : -stored;
        form.ComboBox1 = RateUnit::Seconds;
    } else {
        form.maxalmrate = std::min<std::int32_t>(stored, kRateMax);
        form.ComboBox1 = RateUnit::Minutes;
    }
}

AlarmEditForm FillAlarmForm(const talarmsettingsrec& rec, bool use_global) {
    AlarmEditForm f;
    f.useglobal = use_global;
    f.logalarm = rec.LogAlarm();
    f.playsound = rec.PlaySound();
    f.selectcam = rec.SelectCamera();
    f.homepage = rec.OpenHomePage();
    f.wavname = rec.SoundFile();
    f.sendmail = rec.SendMail();
    f.attachpic = rec.AttachPicture();
    f.callhttp = rec.CallHttp();
    f.runprog = rec.RunProgram();
    f.emailaddr = rec.MailRecipients();
    f.subjedit = rec.MailSubject();
    // The default goes into the form alone; the record keeps its empty subject until the form is
    // stored.
    if (f.subjedit.empty()) f.subjedit = talarmsettingsrec::kDefaultSubject;
    f.httpreq = rec.HttpRequest();
    f.progname = rec.ProgramName();
    // The numbers show inside the editor's ranges, as its spin boxes would show them.
    f.emailnum = std::clamp<int>(rec.MailPictureCount(), kMailCountMin, kMailCountMax);
    // A stored pause of 50 shows as 100, and storing the form then writes 100 to the record.
    f.emaildelay = std::clamp<int>(rec.MailPauseMs(), kMailDelayMin, kMailDelayMax);
    f.filter = rec.FilterSingleEvents();
    // The record holds the opposite sense, so storing must invert the box again.
    f.alarmonmot = !rec.NoMotionAlarm();
    f.alarmonlost = rec.AlarmOnConnectionLost();
    f.filtersecs = std::clamp(rec.FilterSeconds(), kFilterMin, kFilterMax);
    ShowRate(rec.MaxAlarmRate(), f);
    return f;
}

std::optional<AlarmEditRefusal> CheckAlarmForm(const AlarmEditForm& f) {
    // Capacities count Windows-1252 characters, so 255 times ä fits although it takes 510 bytes in
    // UTF-8. The table holds references into the form, and its order decides which field is
    // reported first.
    const struct {
        const std::string& text;
        std::size_t capacity;
        const char* field;
    } texts[] = {{f.wavname, 123, "wavname"},   {f.emailaddr, 255, "emailaddr"},
                 {f.subjedit, 255, "subjedit"}, {f.httpreq, 255, "httpreq"},
                 {f.progname, 255, "progname"}};
    for (const auto& t : texts)
        if (auto message = CheckFieldText(t.text, t.capacity)) return AlarmEditRefusal{*message, t.field};

    const struct {
        int value, low, high;
        const char* field;
    } numbers[] = {{f.emailnum, kMailCountMin, kMailCountMax, "emailnum"},
                   {f.emaildelay, kMailDelayMin, kMailDelayMax, "emaildelay"},
                   {f.maxalmrate, kRateMin, kRateMax, "maxalmrate"},
                   {f.filtersecs, kFilterMin, kFilterMax, "filtersecs"}};
    for (const auto& n : numbers)
        if (n.value < n.low || n.value > n.high)
            return AlarmEditRefusal{RangeMessage(n.low, n.high), n.field};

    // The checks above run even with use-global set, since these values can still be stored; an
    // action without its text is then accepted.
    if (f.useglobal) return std::nullopt;
    if (f.sendmail && f.emailaddr.empty()) return AlarmEditRefusal{kNeedMailAddress, "emailaddr"};
    if (f.playsound && f.wavname.empty()) return AlarmEditRefusal{kNeedWavFile, "wavname"};
    if (f.callhttp && f.httpreq.empty()) return AlarmEditRefusal{kNeedWebAddress, "httpreq"};
    if (f.runprog && f.progname.empty()) return AlarmEditRefusal{kNeedProgram, "progname"};
    return std::nullopt;
}

// The use-global choice isn't written here; the caller has to take it from the form.
void StoreAlarmForm(const AlarmEditForm& f, talarmsettingsrec& rec) {
    rec.SetLogAlarm(f.logalarm);
    rec.SetPlaySound(f.playsound);
    rec.SetSelectCamera(f.selectcam);
    rec.SetOpenHomePage(f.homepage);
    rec.SetSoundFile(f.wavname);
    rec.SetSendMail(f.sendmail);
    rec.SetAttachPicture(f.attachpic);
    rec.SetCallHttp(f.callhttp);
    rec.SetRunProgram(f.runprog);
    rec.SetMailRecipients(f.emailaddr);
    rec.SetMailSubject(f.subjedit);
    rec.SetHttpRequest(f.httpreq);
    rec.SetProgramName(f.progname);
    // The checked ranges end at 20 and 20000, so both casts keep the value; an unchecked 70000
    // would be stored as 4464.
    rec.SetMailPictureCount(static_cast<std::uint16_t>(f.emailnum));
    rec.SetMailPauseMs(static_cast<std::uint16_t>(f.emaildelay));
    rec.SetFilterSingleEvents(f.filter);
    rec.SetNoMotionAlarm(!f.alarmonmot);
    rec.SetAlarmOnConnectionLost(f.alarmonlost);
    rec.SetFilterSeconds(f.filtersecs);
    // Reverses the split into amount and unit: 30 seconds is stored as -30. Zero has no sign, so 0
    // seconds opens again as 0 minutes.
    rec.SetMaxAlarmRate(f.ComboBox1 == RateUnit::Seconds ? -f.maxalmrate : f.maxalmrate);
}

void CopyGlobalIntoForm(const talarmsettingsrec& g, AlarmEditForm& f) {
    f.logalarm = g.LogAlarm();
    f.playsound = g.PlaySound();
    f.selectcam = g.SelectCamera();
    f.sendmail = g.SendMail();
    f.attachpic = g.AttachPicture();
    f.callhttp = g.CallHttp();
    f.filter = g.FilterSingleEvents();
    f.runprog = g.RunProgram();
    f.wavname = g.SoundFile();
    f.emailaddr = g.MailRecipients();
    f.httpreq = g.HttpRequest();
    f.progname = g.ProgramName();
    // Clamped as when filling, so a global value outside the range doesn't make the later check
    // refuse the form.
    f.filtersecs = std::clamp(g.FilterSeconds(), kFilterMin, kFilterMax);
    ShowRate(g.MaxAlarmRate(), f);
}

// Use-global stays as it was. The motion box is on in a new form but off here, which storing turns
// into a set no-motion flag.
void ClearAlarmChecks(AlarmEditForm& f) {
    f.logalarm = f.playsound = f.selectcam = f.homepage = false;
    f.sendmail = f.attachpic = f.callhttp = f.runprog = false;
    f.filter = f.alarmonmot = f.alarmonlost = false;
}

}  // namespace vdl::alarms
