/*
 * Carries the preferences between the stored records and the plain values the dialog edits. Load
 * repairs a few record fields, then reads the records, bringing many out-of-range values to
 * something the controls can show. Validate returns the first value that breaks its rule. Store
 * runs Validate and, when that passes, writes the values into the records passed in. Some records
 * are byte images edited as copies and written back whole, so the order of those writes in Store
 * matters.
 */
#include "ui/preferences/preferencesmodel.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "alarms/failover/failoversettings.h"
#include "platform/cp1252.h"
#include "remote/tracsettingsrec.h"
#include "ui/preferences/backuppagefields.h"
#include "ui/startuprules.h"

namespace vdl::ui {

namespace {

using vdl::engine::tregconfig;

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A decimal integer with an optional sign and blanks around it; nothing else.
std::optional<long long> ParseInteger(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // from_chars takes a minus sign but not a plus, so the plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // A value too large for long long sets ec, and trailing text as in "12a" leaves end short of
    // the text's end. Both count as no number.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Counts the bytes that do not continue a UTF-8 sequence: "Päivä" has 7 bytes and 5 characters.
std::size_t Characters(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Cuts where character n + 1 starts, so no UTF-8 sequence is split: "Päivä" with n = 2 stops at
// byte 3 and gives "Pä". A text of n characters or fewer comes back whole.
std::string FirstCharacters(std::string_view utf8, std::size_t n) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
        if (seen == n) return std::string(utf8.substr(0, i));
        ++seen;
    }
    return std::string(utf8);
}

std::string NotAnInteger(const std::string& text) {
    std::string m = kNotAnInteger;
    // The message must contain %s; without it find gives npos and replace throws.
    m.replace(m.find("%s"), 2, text);
    return m;
}

std::string Range(const char* caption, long long low, long long high) {
    return std::string(caption) + ": " + std::to_string(low) + ".." + std::to_string(high);
}

}  // namespace

// The records are written as well as read: the repairs below take effect on loading, before
// anything is confirmed.
PreferencesValues PreferencesModel::Load(const PreferencesRecords& r, bool machine_root) {
    PreferencesValues v;
    v.machine_root = machine_root;

    // The opening rules change the records themselves.
    if (Lower(r.extra1.SmtpServer()).find("weather") != std::string::npos)
        r.extra1.SetSmtpServer("");
    if (r.extra1.MailFrom().find('@') == std::string::npos) r.extra1.SetMailFrom("");
    if (r.config.StoredCpuTarget() != r.config.CpuTarget())
        r.config.SetCpuTarget(r.config.StoredCpuTarget());
    // From copies the bytes, so the new count reaches the record through CopyTo; v.quiet_frames is
    // later read from this same copy.
    BackupPageFields backup = BackupPageFields::From(r.backup);
    if (backup.QuietFrames() == 0) {
        backup.SetQuietFrames(3);
        backup.CopyTo(r.backup);
    }

    v.tray_icon = r.diskman.TrayIcon();
    v.smtp_server = r.extra1.SmtpServer();
    v.mail_from = r.extra1.MailFrom();
    v.smtp_user = r.extra1.SmtpUser();
    v.smtp_password = r.extra1.SmtpPassword();
    // The spin boxes hold a stored value outside their range at their nearest end.
    v.min_brightness = std::clamp<int>(r.extra1.MotionMinBrightness(), 1, 255);
    v.start_all = backup.StartAllCameras();
    v.force_alarms = r.extra1.ForceAlarmsOn();
    v.force_scheduler = r.extra1.ForceSchedulerOn();
    v.avi_rate = std::clamp<int>(r.extra1.AviFrameRate(), 1, 50);
    v.version_check = !r.config.NoVersionCheck();
    v.joystick = backup.Joystick();
    v.quiet_frames = backup.QuietFrames();
    const GridSize grid = MultiCamGridSize(r.rac);
    v.mc_rows = grid.rows;
    v.mc_cols = grid.cols;
    v.mono_thumbnails = r.config.MonoThumbnails() == 'Y';

    v.use_admin_password = r.extra1.UseAdminPassword();
    v.use_startup_password = r.extra1.UseStartupPassword();
    v.use_operator_password = r.extra1.UseOperatorPassword();
    const auto rac = vdl::remote::tracsettingsrec::From(r.rac);
    v.allow_ptz = rac.allowptz();
    // The record keeps the passwords scrambled; the dialog works on plain text, and Store
    // scrambles them again.
    v.admin_password = tregconfig::UnscrambleText(r.extra1.AdminPassword());
    v.user_password = tregconfig::UnscrambleText(r.extra1.OperatorPassword());

    v.backup_on = backup.AutoBackupOn();
    v.archive_before_delete = r.config.ArchiveBeforeDelete();
    v.backup_folder = backup.BackupFolder();
    v.make_subfolder = backup.DatedSubfolder();
    v.write_log = backup.WriteLog();
    v.overwrite = backup.OverwriteExisting();
    // The periods are the consecutive values 1 to 3, so a stored 0 or 7 shows as daily.
    v.period = backup.Schedule() >= BackupPageFields::kDaily &&
                       backup.Schedule() <= BackupPageFields::kMonthly
                   ? backup.Schedule()
                   : BackupPageFields::kDaily;
    // The date part is ignored: 1.25 and 0.25 both give 21600 seconds, 06:00.
    v.run_seconds = SecondsOfDay(backup.TimeOfDay());
    v.weekday = backup.Weekday() >= 0 && backup.Weekday() <= 6 ? backup.Weekday() : 0;
    // A fresh record's day 0 would hold every confirmation on a field nobody touched.
    v.day_of_month = std::to_string(
        backup.DayOfMonth() >= 1 && backup.DayOfMonth() <= 31 ? backup.DayOfMonth() : 1);

    v.allow_remote = rac.allowrac();
    // A stored port of 0 keeps the default that PreferencesValues starts with.
    if (rac.racpn() != 0) v.remote_port = rac.racpn();
    v.system_name = vdl::platform::Cp1252ToUtf8(rac.racsn());
    v.description = vdl::platform::Cp1252ToUtf8(rac.racdesc());
    v.remote_password = vdl::platform::Cp1252ToUtf8(rac.rap());
    v.ios_port = rac.iosport();

    const auto failover = vdl::alarms::ReadFailoverSettings(r.backup);
    v.failover_on = failover.on;
    v.partner_address = failover.partner;
    // An empty or non-numeric stored port shows as 8800; a number out of range is kept here and
    // refused by Validate.
    v.ping_port = ParseInteger(failover.port_text) ? failover.port_text : "8800";
    v.failover_mail = failover.notice_address;

    v.frame_pause = std::clamp(r.config.GlobalFramePause(), 0, 60000);
    v.auto_tune = r.config.NoAutoTune() == 0;
    v.cpu_slider = SliderOfCpuTarget(r.config.CpuTarget());
    v.skip_frames = backup.SkipFrames();
    v.skip_current = backup.SkipCurrent();
    v.restart_needed = false;
    return v;
}

std::optional<PreferencesProblem> PreferencesModel::Validate(const PreferencesValues& v) {
    struct Bound {
        const char* control;
        const char* caption;
        long long value, low, high;
    };
    // Checked in this order, and the first failure is returned with its control's name, so one
    // problem is reported at a time. Both ends are allowed: 10 grid rows pass, 11 give "Monikam.
    // näyttörivit: 1..10".
    const Bound bounds[] = {
        {"SpinEdit3", "Liiketunnistuksen minimi valoisuus", v.min_brightness, 1, 255},
        {"SpinEdit2", "AVI Ruudunpäivitysnopeus", v.avi_rate, 1, 50},
        {"nmf", "Ruutuja ei-liikkeen tunnistamiseen", v.quiet_frames, 0, 255},
        {"mcrows", "Monikam. näyttörivit", v.mc_rows, 1, 10},
        {"mccols", "Sarakkeet", v.mc_cols, 1, 10},
        {"RadioButton3", "Varmuuskopiointi", v.period, 1, 3},
        {"DateTimePicker1", "Aika", v.run_seconds, 0, 86399},
        {"ComboBox3", "Päivä", v.weekday, 0, 6},
        {"racpn", "Etäyhteyden portti", v.remote_port, 0, 65535},
        {"iosport", "iOS (iPhone/iPad) portti", v.ios_port, 0, 65535},
        {"SpinEdit1", "Yleinen CPU kiihdytys", v.frame_pause, 0, 60000},
        {"MMSlider1", "Tavoite CPU käyttö", v.cpu_slider, 0, 50},
        {"SpinEdit4", "Ohita monikameranäytöllä", v.skip_frames, 0, 255},
    };
    for (const Bound& b : bounds) {
        if (b.value < b.low || b.value > b.high)
            return PreferencesProblem{b.control, Range(b.caption, b.low, b.high)};
    }
    const auto day = ParseInteger(v.day_of_month);
    if (!day) return PreferencesProblem{"sEdit2", NotAnInteger(v.day_of_month)};
    if (*day < 1 || *day > 31) return PreferencesProblem{"sEdit2", Range("Date", 1, 31)};
    if (!v.ping_port.empty()) {
        const auto port = ParseInteger(v.ping_port);
        if (!port) return PreferencesProblem{"ospingport", NotAnInteger(v.ping_port)};
        if (*port < 0 || *port > 65535)
            return PreferencesProblem{"ospingport", Range("Ping Port", 0, 65535)};
    }
    // Counted in characters, not bytes, so a name of 16 letters "ä" passes although it takes 32
    // bytes. The length is checked while remote access is on; with it off, Store cuts a longer
    // name to 16.
    const std::size_t name = Characters(v.system_name);
    if (v.allow_remote && (name < 1 || name > 16))
        return PreferencesProblem{"racsn", kSystemNameNeeded};
    return std::nullopt;
}

std::optional<PreferencesProblem> PreferencesModel::Store(const PreferencesValues& v,
                                                          const PreferencesRecords& r) {
    // Must stay first: a refused value leaves all the records as they were, and the byte casts and
    // the parsed day further down rely on the ranges checked here.
    if (auto problem = Validate(v)) return problem;

    r.diskman.SetTrayIcon(v.tray_icon);
    r.extra1.SetSmtpServer(v.smtp_server);
    r.extra1.SetMailFrom(v.mail_from);
    r.extra1.SetSmtpUser(v.smtp_user);
    r.extra1.SetSmtpPassword(v.smtp_password);
    r.extra1.SetMotionMinBrightness(static_cast<std::uint8_t>(v.min_brightness));
    r.extra1.SetForceAlarmsOn(v.force_alarms);
    r.extra1.SetForceSchedulerOn(v.force_scheduler);
    r.extra1.SetAviFrameRate(static_cast<std::uint8_t>(v.avi_rate));
    r.config.SetNoVersionCheck(!v.version_check);
    r.config.SetMonoThumbnails(v.mono_thumbnails ? 'Y' : 'N');
    r.extra1.SetUseAdminPassword(v.use_admin_password);
    r.extra1.SetUseStartupPassword(v.use_startup_password);
    r.extra1.SetUseOperatorPassword(v.use_operator_password);
    r.extra1.SetAdminPassword(tregconfig::ScrambleText(v.admin_password));
    r.extra1.SetOperatorPassword(tregconfig::ScrambleText(v.user_password));
    r.config.SetArchiveBeforeDelete(v.archive_before_delete);
    r.config.SetGlobalFramePause(v.frame_pause);
    r.config.SetNoAutoTune(v.auto_tune ? 0 : 1);
    r.config.SetCpuTarget(static_cast<std::uint8_t>(CpuTargetOfSlider(v.cpu_slider)));

    // A copy of the image: the setters change the copy, and the record sees nothing until the
    // bytes are assigned back.
    auto rac = vdl::remote::tracsettingsrec::From(r.rac);
    rac.set_allowptz(v.allow_ptz);
    rac.set_allowrac(v.allow_remote);
    rac.set_racpn(v.remote_port);
    // Shortened while still UTF-8, because FirstCharacters finds the character limits from UTF-8
    // bytes.
    rac.set_racsn(vdl::platform::Utf8ToCp1252(FirstCharacters(v.system_name, 16)));
    rac.set_racdesc(vdl::platform::Utf8ToCp1252(v.description));
    rac.set_rap(vdl::platform::Utf8ToCp1252(v.remote_password));
    rac.set_rap2(vdl::platform::Utf8ToCp1252(v.remote_password));
    rac.set_iosport(v.ios_port);
    r.rac.bytes = rac.bytes;
    // Follows the assignment of the whole image; written before it, the grid size would be
    // overwritten by the older copy.
    StoreMultiCamGridSize(r.rac, GridSize{v.mc_rows, v.mc_cols});

    BackupPageFields backup = BackupPageFields::From(r.backup);
    backup.SetStartAllCameras(v.start_all);
    backup.SetJoystick(v.joystick);
    backup.SetQuietFrames(static_cast<std::uint8_t>(v.quiet_frames));
    backup.SetAutoBackupOn(v.backup_on);
    backup.SetBackupFolder(v.backup_folder);
    backup.SetDatedSubfolder(v.make_subfolder);
    backup.SetWriteLog(v.write_log);
    backup.SetOverwriteExisting(v.overwrite);
    backup.SetSchedule(v.period);
    backup.SetTimeOfDay(TimeOfDay(v.run_seconds));
    backup.SetWeekday(v.weekday);
    backup.SetDayOfMonth(static_cast<std::int32_t>(*ParseInteger(v.day_of_month)));
    backup.SetSkipFrames(static_cast<std::uint8_t>(v.skip_frames));
    backup.SetSkipCurrent(v.skip_current);
    backup.CopyTo(r.backup);

    vdl::alarms::FailoverSettings failover;
    failover.on = v.failover_on;
    failover.partner = v.partner_address;
    failover.port_text = v.ping_port;
    failover.notice_address = v.failover_mail;
    // Writes into the backup image itself, so it must follow CopyTo, which replaces the whole
    // image and would undo the failover fields.
    vdl::alarms::WriteFailoverSettings(r.backup, failover);
    return std::nullopt;
}

}  // namespace vdl::ui
