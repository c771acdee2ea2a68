/*
 * Decides whether a camera event becomes an alarm and carries out the alarm's actions. The motion
 * and connection entries check the main switch, the start grace and the settings in force; the
 * alarm then splits into a local and a remote branch, each with its own switch. Local actions run
 * in the caller's thread, while remote ones run on threads held by threads_, with busy flags
 * against doubled mails, calls and uploads. Jobs, time stamps and mail counts refer to a camera by
 * its address, so JoinCameraActions must run before a camera is freed.
 */
#include "alarms/manager/talarmmanager.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "alarms/actions/alarmftpupload.h"
#include "alarms/actions/alarmhttpcall.h"
#include "alarms/actions/alarmmail.h"
#include "alarms/actions/alarmprogram.h"
#include "engine/camera/twebcam.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/finnish.h"
#include "platform/home.h"

namespace vdl::alarms {

namespace fs = std::filesystem;
using vdl::engine::twebcam;

namespace {

// Falls back to the bare file name, and so to the working directory, when the program folder
// cannot be told.
fs::path DefaultFtpLog() {
    try {
        return vdl::platform::ProgramFolder() / vdl::engine::FtpLogFile::kFileName;
    } catch (...) {
        return vdl::engine::FtpLogFile::kFileName;
    }
}

}  // namespace

talarmmanager::talarmmanager(vdl::engine::tmaincontext& context, CameraLookup cameras,
                             AlarmSound& sound, AlarmWindow& window, std::mutex& ftp_log_lock,
                             Options options)
    : context_(context),
      cameras_(std::move(cameras)),
      sound_(sound),
      window_(window),
      clock_(options.clock ? *options.clock : vdl::platform::SystemClock()),
      timeouts_(options.timeouts),
      ftp_log_(ftp_log_lock,
               options.ftp_log_file.empty() ? DefaultFtpLog() : options.ftp_log_file) {}

talarmmanager::talarmmanager(vdl::engine::tmaincontext& context, CameraLookup cameras,
                             AlarmSound& sound, AlarmWindow& window, std::mutex& ftp_log_lock)
    : talarmmanager(context, std::move(cameras), sound, window, ftp_log_lock, Options{}) {}

talarmmanager::~talarmmanager() {
    // The threads hold a reference to this manager, so they must end before its members go.
    threads_.JoinAll();
}

talarmsettingsrec talarmmanager::GlobalAlarmSettings() const {
    return talarmsettingsrec::FromBytes(context_.GlobalAlarmSettings.bytes);
}

void talarmmanager::SetGlobalAlarmSettings(const talarmsettingsrec& rec) {
    context_.GlobalAlarmSettings.bytes = rec.bytes;
}

void talarmmanager::SetFtpSettings(const vdl::engine::FtpSettingsImage& image) {
    context_.FtpSettings = image;
}

twebcam* talarmmanager::Camera(int index) const {
    if (!cameras_ || index < 0) return nullptr;
    return cameras_(index);
}

talarmsettingsrec talarmmanager::EffectiveSettings(const twebcam& camera) const {
    const auto s = camera.Settings();
    if (s->UseGlobalAlarmSettings()) return GlobalAlarmSettings();
    return talarmsettingsrec::FromBytes(s->AlarmSettings());
}

// ---- Alarm entries -------------------------------------------------------------------------

bool talarmmanager::InStartGrace(twebcam& camera) {
    // A start time of 0 reads as none, and then there is no grace.
    const auto start = Times(&camera).start.Read(camera.StartTime.load(), clock_);
    return start && clock_.Monotonic() < *start + kStartGrace;
}

void talarmmanager::MotionAlarm(int index) {
    if (!AlarmsOn) return;
    twebcam* camera = Camera(index);
    if (!camera || InStartGrace(*camera)) return;
    const talarmsettingsrec settings = EffectiveSettings(*camera);
    if (settings.NoMotionAlarm()) return;

    if (settings.FilterSingleEvents()) {
        // An alarm needs a second motion event within the window after the previous one.
        MonoStamp& stamp = Times(camera).motion;
        // Read comes before Write, which replaces the instant of the previous event. Each event
        // restarts the window even when it raises nothing: with 10 seconds set and no earlier
        // motion, events at 0, 12 and 15 seconds raise one alarm, at 15, since 12 - 0 is outside
        // the window and 15 - 12 is inside.
        const auto last = stamp.Read(camera->LastMotionTime.load(), clock_);
        camera->LastMotionTime = stamp.Write(clock_);
        if (!last) return;
        const auto since = clock_.Monotonic() - *last;
        if (since >= std::chrono::seconds(settings.FilterSeconds())) return;
    }
    RaiseAlarm(index, settings);
}

void talarmmanager::ConnectionLostAlarm(int index) {
    if (!AlarmsOn) return;
    twebcam* camera = Camera(index);
    if (!camera || InStartGrace(*camera)) return;
    const talarmsettingsrec settings = EffectiveSettings(*camera);
    if (settings.AlarmOnConnectionLost()) RaiseConnectionLostAlarm(index, settings);
}

// Skips AlarmsOn, the start grace and the motion filter, but the local and remote switches and
// both rate limits still apply.
void talarmmanager::TestAlarm(int index) {
    twebcam* camera = Camera(index);
    if (!camera) return;
    RaiseAlarm(index, EffectiveSettings(*camera));
}

bool talarmmanager::AnyRemoteAction(const twebcam& camera,
                                    const talarmsettingsrec& settings) const {
    return settings.SendMail() || settings.CallHttp() || settings.RunProgram() ||
           camera.Settings()->FtpOnAlarm();
}

void talarmmanager::RaiseAlarm(int index, const talarmsettingsrec& settings) {
    twebcam* camera = Camera(index);
    if (!camera) return;
    // A failure in here costs only the picture; the actions below still run.
    try {
        // The alarm picture: the frame that raised the alarm when its delivery raises it (the
        // camera's thread writes it right after the delivery), else the last picture; a
        // missing last picture leaves the previous alarm picture.
        if (camera->DeliveredFrame != nullptr) {
            camera->DeliveredFrame->TakeAsAlarmPicture();
        } else {
            const fs::path from = fs::path(camera->CameraFolder()) / "lastpic.jpg";
            const fs::path to = fs::path(camera->RecordFolder()) / "lastalm.jpg";
            std::lock_guard lk(camera->Lock());
            std::error_code ec;
            // Through a temporary and a rename: a reader never sees half a picture.
            if (fs::is_regular_file(from, ec)) vdl::platform::CopyWholeFile(from, to);
        }
    } catch (...) {
    }
    if (LocalAlarmsOn) LocalAlarm(index, settings, false);
    // An alarm with no remote action stops here, so it does not use up the remote rate limit.
    if (RemoteAlarmsOn && AnyRemoteAction(*camera, settings)) RemoteAlarm(index, settings, false);
}

void talarmmanager::RaiseConnectionLostAlarm(int index, const talarmsettingsrec& settings) {
    twebcam* camera = Camera(index);
    if (!camera) return;
    if (LocalAlarmsOn) {
        // Straight away, without the rate limit, and never the home page.
        if (settings.PlaySound()) PlaySound(settings);
        if (settings.LogAlarm()) LogAlarm(index, true);
        if (settings.SelectCamera()) SelectAlarmCamera(index);
    }
    // Unlike the local actions above, this passes the remote rate limit, on the same stamp as
    // motion alarms.
    if (RemoteAlarmsOn && AnyRemoteAction(*camera, settings)) RemoteAlarm(index, settings, true);
}

// The rate is minutes when positive, seconds when negative and no limit when 0: 2 gives 120
// seconds, -30 gives 30. An alarm exactly at the end of the interval passes. A refused alarm
// leaves the stamp alone, so the interval runs from the last alarm that passed and steady alarms
// cannot keep pushing it on.
bool talarmmanager::PassRateLimit(std::atomic<double>& field, MonoStamp& stamp,
                                  const talarmsettingsrec& settings) {
    const std::int64_t n = settings.MaxAlarmRate();
    const auto last = stamp.Read(field.load(), clock_);
    if (last && n != 0) {
        const auto interval = n > 0 ? std::chrono::seconds(n * 60) : std::chrono::seconds(-n);
        if (*last + interval > clock_.Monotonic()) return false;
    }
    // Written even with no limit set, so a limit set later counts from the latest alarm.
    field = stamp.Write(clock_);
    return true;
}

void talarmmanager::LocalAlarm(int index, const talarmsettingsrec& settings, bool lost) {
    twebcam* camera = Camera(index);
    if (!camera) return;
    if (!PassRateLimit(camera->LastLocalAlarmTime, Times(camera).local, settings)) return;
    (void)lost;
    RunLocalActions(index, settings);
}

void talarmmanager::RemoteAlarm(int index, const talarmsettingsrec& settings, bool lost) {
    twebcam* camera = Camera(index);
    if (!camera) return;
    if (!PassRateLimit(camera->LastRemoteAlarmTime, Times(camera).remote, settings)) return;
    RunRemoteActions(index, settings, lost);
}

void talarmmanager::RunLocalActions(int index, const talarmsettingsrec& settings) {
    if (settings.PlaySound()) PlaySound(settings);
    if (settings.LogAlarm()) LogAlarm(index, false);
    if (settings.SelectCamera()) SelectAlarmCamera(index);
    if (settings.OpenHomePage()) OpenCameraHomePage(index);
}

void talarmmanager::RunRemoteActions(int index, const talarmsettingsrec& settings, bool lost) {
    twebcam* camera = Camera(index);
    if (!camera) return;
    auto records = std::make_shared<RemoteRecords>();
    records->extra1 = context_.Extra1;
    records->config = context_.Config;
    records->ftp = vdl::engine::FtpSettingsRecord::FromImage(context_.FtpSettings);
    const AlarmJob job{index, camera, settings, std::move(records)};

    // The busy flags are taken here, on the main thread, so two alarms cannot both start;
    // the action clears its flag however it ends.
    if (settings.SendMail() && !camera->MailBusy) {
        // Counted before the start, because the thread may finish and call EndMail before
        // StartAlarmThread returns. A refused start never runs the action, so the count is given
        // back here.
        BeginMail(*camera);
        if (!StartAlarmThread(lost ? &SendConnectionLostMail : &SendAlarmMails, job))
            EndMail(*camera);
    }
    // One flag for the whole manager: while one camera's call runs, another camera's alarm skips
    // its own. The exchange tests and takes the flag in one step.
    if (settings.CallHttp() && !http_call_busy_.exchange(true)) {
        if (!StartAlarmThread(&CallAlarmUrl, job)) http_call_busy_ = false;
    }
    if (settings.RunProgram()) StartAlarmThread(&RunAlarmProgram, job);
    // This flag belongs to the camera, so uploads of different cameras do not hold each other
    // back.
    if (camera->Settings()->FtpOnAlarm() && !camera->AlarmUploadBusy.exchange(true)) {
        if (!StartAlarmThread(&AlarmFtpUpload, job)) camera->AlarmUploadBusy = false;
    }
}

// ---- Local actions -------------------------------------------------------------------------

void talarmmanager::PlaySound(const talarmsettingsrec& settings) {
    // Each local action swallows its own errors, so one that fails does not keep the next from
    // running.
    try {
        sound_.Play(settings.SoundFile());
    } catch (...) {
    }
}

void talarmmanager::LogAlarm(int index, bool lost) {
    try {
        twebcam* camera = Camera(index);
        if (!camera) return;
        const auto now = vdl::platform::ToLocal(clock_.Now());
        // The double spaces around "on" are part of the line, as the log has always had it.
        context_.AlarmLog.Add(
            "Kamera" + std::to_string(index + 1) + " : " + camera->Settings()->Name() + " " +
            (lost ? "Poispäältä hälytys" : "Hälytys:") + " " + vdl::platform::FormatLongTime(now) +
            " " + " on " + " " + vdl::platform::FormatShortDate(now));
    } catch (...) {
    }
}

void talarmmanager::SelectAlarmCamera(int index) {
    try {
        window_.ShowAlarmCamera(index);
    } catch (...) {
    }
}

void talarmmanager::OpenCameraHomePage(int index) {
    try {
        twebcam* camera = Camera(index);
        if (!camera) return;
        std::string url;
        try {
            url = camera->WebPageUrl();
        } catch (...) {
        }
        // Also the way out when WebPageUrl threw, as url is then still empty.
        if (url.size() < 5) return;
        std::string head = url.substr(0, 5);
        // Folded to upper case so that Http: and http: match alike; the cast keeps toupper defined
        // for bytes above 127.
        for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (head == "HTTP:") window_.OpenAddress(url);
    } catch (...) {
    }
}

// ---- Action threads ------------------------------------------------------------------------

namespace {

// The name an action's thread shows in top -H, perf and gdb.
const char* AlarmThreadName(AlarmAction action) {
    if (action == &SendAlarmMails || action == &SendConnectionLostMail) return "alarm mail";
    if (action == &CallAlarmUrl) return "alarm http";
    if (action == &RunAlarmProgram) return "alarm program";
    if (action == &AlarmFtpUpload) return "alarm ftp";
    return "alarm action";
}

}  // namespace

// False for a refused start as well as for an exception, so a caller that has set a busy flag has
// a single case in which to clear it.
bool talarmmanager::StartAlarmThread(AlarmAction action, const AlarmJob& job) {
    try {
        auto thread = std::make_unique<talarmthread>(action, *this, job);
        thread->SetName(AlarmThreadName(action));
        return threads_.Start(std::move(thread));
    } catch (...) {
        return false;
    }
}

bool talarmmanager::StartAction(AlarmAction action, const AlarmJob& job) {
    return StartAlarmThread(action, job);
}

void talarmmanager::JoinCameraActions(const twebcam* camera) {
    // The join comes first, since an action still running may yet end its mail. The stamps and the
    // mail count go afterwards, because a later camera at the same address would otherwise inherit
    // them.
    threads_.JoinCamera(camera);
    times_.erase(camera);
    std::lock_guard lk(mail_mu_);
    mails_.erase(camera);
}

// Counts the camera's mails so that MailBusy stays set while one of several is left: with two
// begun, the first EndMail leaves 1 and the flag set, the second reaches 0 and clears it. Both
// change under mail_mu_, which keeps count and flag in step.
void talarmmanager::BeginMail(twebcam& camera) {
    std::lock_guard lk(mail_mu_);
    ++mails_[&camera];
    camera.MailBusy = true;
}

void talarmmanager::EndMail(twebcam& camera) {
    std::lock_guard lk(mail_mu_);
    if (--mails_[&camera] <= 0) {
        mails_.erase(&camera);
        camera.MailBusy = false;
    }
}

}  // namespace vdl::alarms
