/*
 * Sends a copy of the camera's lastalm.jpg to the configured FTP server on an action's thread. The
 * job's records and the camera's settings give the server, folder and remote name, the copy is
 * opened as the upload's source, and UploadFtpFile returns an error text that is empty on success.
 * The lines of the conversation and any failure go through one log target that names the local
 * copy. The upload's hooks hold references to the run and to a local of AlarmFtpUpload, so they
 * are valid only until it returns.
 */
#include "alarms/actions/alarmftpupload.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "alarms/actions/alarmtokens.h"
#include "alarms/actions/clearonexit.h"
#include "alarms/actions/temppicture.h"
#include "engine/camera/twebcam.h"
#include "platform/finnish.h"
#include "platform/net/ftpupload.h"

namespace vdl::alarms {
namespace {

namespace fs = std::filesystem;

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void Line(const AlarmFtpLogTarget& target, const char* head, std::string_view text) {
    // Checked before the clock is used or any text is built, so a target that is switched off
    // needs neither a file nor a clock.
    if (!target.on || !target.file) return;
    const auto now = vdl::platform::ToLocal(target.clock->Now());
    target.file->Append(std::string(head) + target.local_file +
                        ") :" + vdl::platform::FormatShortDate(now) + " " +
                        vdl::platform::FormatLongTime(now) + ": " + std::string(text));
}

}  // namespace

// For a camera named Yard on 5 March at 09:07:03 the varying name is ALMYard0305090703.jpg. The
// limit of 130 characters includes the ALM prefix, which leaves 127 for the camera name; the stamp
// and extension are added after the cut, so a long name cannot push them out.
std::string AlarmFtpRemoteName(const vdl::engine::twebcamsettings& camera,
                               const vdl::platform::LocalDateTime& now) {
    if (camera.FixedAlarmFtpName()) return camera.AlarmFtpFileName() + ".new";
    return CutUtf8("ALM" + camera.Name(), 130) + AlarmTimeText(now) + ".jpg";
}

void AlarmFtpLog(const AlarmFtpLogTarget& target, std::string_view text) {
    Line(target, "AlarmFTP: (", text);
}

void AlarmFtpLogError(const AlarmFtpLogTarget& target, std::string_view text) {
    if (text.find("301") != std::string_view::npos) return;
    Line(target, "AlarmFTPerr: (", text);
}

void AlarmFtpUpload(AlarmRun& run) {
    const AlarmJob& job = run.Job();
    AlarmActionHost& host = run.Host();
    if (!job.camera) return;
    vdl::engine::twebcam& camera = *job.camera;
    // The manager set the flag when it started the upload; it clears however the upload ends.
    camera.AlarmUploadBusy = true;
    ClearOnExit clear(camera.AlarmUploadBusy);

    const vdl::engine::FtpSettingsRecord& ftp = job.records->ftp;
    const std::string server_text = ftp.Server();
    // Leaving here keeps the FTP log switch as the previous upload set it, while the guard above
    // still clears the busy flag.
    if (server_text.empty()) return;
    host.FtpLogOn() = ftp.WriteLog() ? 1 : 0;

    const auto cam = camera.Settings();
    const ServerAddress server = ParseServerText(server_text, 21);
    const auto now = vdl::platform::ToLocal(host.ActionClock().Now());
    const std::string remote = AlarmFtpRemoteName(*cam, now);

    TempPicture picture(camera.RecordFolder(), "alm", host.ActionClock());
    AlarmFtpLogTarget log{&host.FtpLog(), ftp.WriteLog(), picture.Path().string(),
                          &host.ActionClock()};
    // The camera's thread writes the alarm's own picture just after the alarm began.
    camera.AlarmPicture().Wait(vdl::engine::kAlarmPictureWait);
    const bool copied =
        picture.CopyFrom(fs::path(camera.RecordFolder()) / "lastalm.jpg", camera.Lock());
    // Declared after the temporary picture, so the file is closed before that object is destroyed.
    // A failed copy and a failed open both end as a null pointer here.
    std::unique_ptr<std::FILE, FileClose> file(copied ? std::fopen(picture.Path().c_str(), "rb")
                                                      : nullptr);
    if (!file) {
        AlarmFtpLogError(log, "FTP exception Cannot open file \"" + log.local_file + "\"");
        return;
    }
    std::error_code ec;
    const auto size = fs::file_size(picture.Path(), ec);

    vdl::platform::FtpUploadJob upload;
    upload.host = server.host;
    upload.port = server.port;
    upload.folder = ftp.AlarmFolder();
    upload.name = remote;
    upload.user = ftp.User();
    upload.password = ftp.Password();
    upload.passive = ftp.Passive();
    upload.source = file.get();
    // When the size cannot be read, the field keeps its default and the upload goes ahead all the
    // same.
    if (!ec) upload.size = size;
    // With a fixed name the old picture is deleted and the new one renamed over it only after
    // the upload; a missing old picture or a failed rename does not count as a failure.
    if (cam->FixedAlarmFtpName()) {
        // For cam.jpg the data arrives as cam.jpg.new, then cam.jpg is deleted and the new file
        // takes its name. The suffix must stay the same as the one AlarmFtpRemoteName adds.
        const std::string fixed = cam->AlarmFtpFileName();
        upload.after = {"DELE " + fixed, "RNFR " + fixed + ".new", "RNTO " + fixed};
    }
    upload.connect_timeout = host.Timeouts().connect;
    upload.total_timeout = host.Timeouts().total;
    upload.stop = [&run] { return run.Stopping(); };
    upload.trail = [&log](std::string_view line) { AlarmFtpLog(log, line); };

    const std::string error = vdl::platform::UploadFtpFile(upload);
    if (!error.empty()) AlarmFtpLogError(log, "FTP exception " + error);
}

}  // namespace vdl::alarms
