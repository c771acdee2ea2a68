/*
 * Builds and sends the alarm mails of one camera. SendAlarmMails only paces a series: it starts a
 * separate SendMotionMail action for each mail, while SendConnectionLostMail stands alone, and
 * both kinds end up in SendOneMail. That function composes the subject, copies and attaches the
 * picture if asked to, sends through SMTP and logs the result. Every BeginMail must be matched by
 * exactly one EndMail, which the MailBusyHandBack at the top of each action provides, or the
 * starter itself when the action could not be started.
 */
#include "alarms/actions/alarmmail.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>

#include <QImage>

#include "alarms/actions/mailmessage.h"
#include "alarms/actions/smtpsender.h"
#include "alarms/actions/temppicture.h"
#include "engine/helpers/captions.h"
#include "engine/helpers/httptime.h"
#include "engine/camera/twebcam.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/finnish.h"
#include "platform/jpeg.h"

namespace vdl::alarms {
namespace {

namespace fs = std::filesystem;
using vdl::platform::FormatLongTime;
using vdl::platform::FormatShortDate;

constexpr const char* kLostPrefix = "KAMERAAN EI YHTEYTTÄ";

// A mail action is started with the camera's MailBusy already taken for it (BeginMail, by
// whoever started it) and gives it back however it ends.
class MailBusyHandBack {
  public:
    MailBusyHandBack(AlarmActionHost& host, vdl::engine::twebcam* camera)
        : host_(host), camera_(camera) {}
    ~MailBusyHandBack() {
        if (camera_) host_.EndMail(*camera_);
    }
    // A copy would call EndMail a second time for a single BeginMail.
    MailBusyHandBack(const MailBusyHandBack&) = delete;
    MailBusyHandBack& operator=(const MailBusyHandBack&) = delete;

  private:
    AlarmActionHost& host_;
    vdl::engine::twebcam* camera_;
};

// The counter keeps boundaries apart when two mail threads ask within the same millisecond; it is
// atomic because those threads share it.
std::string Boundary(const vdl::platform::Clock& clock) {
    static std::atomic<unsigned> counter{0};
    return "----=_VardolinAlarm_" + vdl::engine::MsSince1970Text(clock) + "_" +
           std::to_string(counter.fetch_add(1));
}

// Turns the JPEG file by 180 degrees in place, as the camera's pictures are shown.
void TurnPictureFile(const fs::path& file) {
    const auto bytes = vdl::platform::ReadWholeFile(file);
    if (!bytes) return;
    // Mirroring along both axes equals a half turn, so width and height stay the same.
    const QImage turned = vdl::platform::DecodeJpeg(*bytes).mirrored(true, true);
    const auto out = vdl::platform::EncodeJpeg(turned, 90);
    vdl::platform::AtomicReplace(file, out);
}

// Runs on the mail's own thread, with `lost` choosing the subject, the picture and the log text.
// Early returns send nothing and write no success line.
void SendOneMail(AlarmRun& run, bool lost) {
    const AlarmJob& job = run.Job();
    AlarmActionHost& host = run.Host();
    // Must come before the checks below, because the busy mark was taken before this thread
    // started and has to be given back even when no mail is due.
    const MailBusyHandBack busy(host, job.camera);
    const auto& extra1 = job.records->extra1;
    if (extra1.SmtpServer().empty() || !job.settings.SendMail() || !job.camera) return;
    vdl::engine::twebcam& camera = *job.camera;

    const auto cam = camera.Settings();
    const std::string name = cam->Name();
    const int number = job.index + 1;
    const auto now = host.ActionClock().Now();
    const auto local = vdl::platform::ToLocal(now);

    std::string subject;
    try {
        subject = vdl::engine::expandcaption(job.settings.MailSubject(), name, cam->Address(),
                                             vdl::platform::EncodeDateTime(local));
        if (lost) subject = kLostPrefix + subject;
    } catch (...) {
        // Expanding the user's subject may throw; the alarm is still mailed, under a fixed subject
        // with the camera name and time.
        subject = std::string(lost ? kLostPrefix : "Hälytys - Liikettä kamerassa:") + name + " " +
                  "missä" + FormatLongTime(local) + " " + " on " + " " + FormatShortDate(local);
    }

    MailContent mail;
    mail.from = extra1.MailFrom();
    mail.to = job.settings.MailRecipients();
    mail.subject = subject;
    mail.date = now;
    mail.boundary = Boundary(host.ActionClock());

    std::optional<TempPicture> picture;
    if (job.settings.AttachPicture()) {
        // A lost connection has no current picture to show, so the last alarm's is used; a motion
        // mail takes the camera's latest one.
        const fs::path source = lost ? fs::path(camera.RecordFolder()) / "lastalm.jpg"
                                     : fs::path(camera.CameraFolder()) / "lastpic.jpg";
        picture.emplace(camera.RecordFolder(), lost ? "oalm" : "malm", host.ActionClock());
        // The camera's thread may still be writing the picture of an alarm just raised.
        if (lost) camera.AlarmPicture().Wait(vdl::engine::kAlarmPictureWait);
        // A mail that should carry the picture is not sent without it.
        if (!picture->CopyFrom(source, camera.Lock())) return;
        // Only the motion picture is turned, and only in the temporary copy, so the camera's own
        // lastpic.jpg stays untouched.
        if (!lost && cam->Turn()) TurnPictureFile(picture->Path());
        const auto bytes = vdl::platform::ReadWholeFile(picture->Path());
        if (!bytes) return;
        mail.attachment = MailAttachment{picture->Path().filename().string(), *bytes};
    } else {
        // Without an attachment the subject doubles as the mail's text.
        mail.body = subject;
    }

    SmtpAccount account{extra1.SmtpServer(), extra1.SmtpUser(), extra1.SmtpPassword(),
                        extra1.MailFrom()};
    const auto sent = SendSmtpMail(
        account, SplitRecipients(mail.to), BuildMailText(mail), host.Timeouts(),
        [&run] { return run.Stopping(); },
        [&host](const std::string& error) {
            host.AlarmLog().Add("Exception while setting mail server - check spelling " + error);
        });
    if (!sent.sent) return;

    // The clock is read again because sending can take minutes, and the log should give the time
    // of completion, not that of the alarm.
    const auto done = vdl::platform::ToLocal(host.ActionClock().Now());
    host.AlarmLog().Add(
        "Kamera" + std::to_string(number) + " : " + name + " " +
        (lost ? "Lähetä OFFLINE sähköposti-ilmoitus" : "Sähköpostitiedote lähetetty osoitteeseen") +
        " " + FormatLongTime(done) + " on " + FormatShortDate(done));
}

}  // namespace

// Holds its own busy mark for the whole series, next to the one taken for each mail. With a count
// of 3 and a pause of 5000 ms, mails start at about 0, 5 and 10 seconds, and no pause follows the
// last. The pause runs from start to start, so a slow mail may still be sending when the next
// begins. A count of zero or less starts none.
void SendAlarmMails(AlarmRun& run) {
    const AlarmJob& job = run.Job();
    AlarmActionHost& host = run.Host();
    const MailBusyHandBack busy(host, job.camera);
    if (!job.camera) return;
    const int count = std::min<int>(job.settings.MailPictureCount(), kMaxMailsPerAlarm);
    const auto pause = std::chrono::milliseconds(job.settings.MailPauseMs());
    for (int i = 1; i <= count; ++i) {
        // Taken before the mail's thread starts, so MailBusy never drops between mails.
        host.BeginMail(*job.camera);
        if (!host.StartAction(&SendMotionMail, job)) {
            // The mail's thread never came to be, so nobody else would give back the mark just
            // taken for it.
            host.EndMail(*job.camera);
            return;
        }
        if (i < count && !run.Pause(pause)) return;
    }
}

void SendMotionMail(AlarmRun& run) {
    SendOneMail(run, false);
}

void SendConnectionLostMail(AlarmRun& run) {
    SendOneMail(run, true);
}

}  // namespace vdl::alarms
