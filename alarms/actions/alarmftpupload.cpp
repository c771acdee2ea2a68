#include "alarms/actions/alarmftpupload.h"
#include "platform/percentencode.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "alarms/actions/alarmtokens.h"
#include "alarms/actions/clearonexit.h"
#include "alarms/actions/curltransfer.h"
#include "alarms/actions/temppicture.h"
#include "engine/camera/twebcam.h"
#include "platform/cp1252.h"
#include "platform/finnish.h"
#include "platform/net/curl.h"

namespace vdl::alarms {
namespace {

namespace fs = std::filesystem;

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void Line(const AlarmFtpLogTarget& target, const char* head, std::string_view text) {
    if (!target.on || !target.file) return;
    const auto now = vdl::platform::ToLocal(target.clock->Now());
    target.file->Append(std::string(head) + target.local_file +
                        ") :" + vdl::platform::FormatShortDate(now) + " " +
                        vdl::platform::FormatLongTime(now) + ": " + std::string(text));
}

std::string Encode(std::string_view text, bool keep_slash) {
    return vdl::platform::PercentEncode(text, [keep_slash](unsigned char c) {
        return vdl::platform::IsUrlUnreserved(c) || (keep_slash && c == '/');
    });
}

bool HasControl(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// The conversation, line by line, for the log; the password never goes into it.
struct Trail {
    const AlarmFtpLogTarget* target;
};

int DebugTrail(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
    const auto* trail = static_cast<Trail*>(user);
    std::string_view chunk(data, size);
    while (!chunk.empty()) {
        auto end = chunk.find('\n');
        std::string_view line = chunk.substr(0, end);
        chunk = end == std::string_view::npos ? std::string_view() : chunk.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        if (line.empty()) continue;
        if (type == CURLINFO_HEADER_OUT && line.size() >= 5 &&
            (line.substr(0, 5) == "PASS " || line.substr(0, 5) == "pass ")) {
            AlarmFtpLog(*trail->target, "PASS ****");
        } else {
            AlarmFtpLog(*trail->target, vdl::platform::Cp1252ToUtf8(line));
        }
    }
    return 0;
}

}  // namespace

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

std::string AlarmFtpUrl(const std::string& host, int port, std::string_view folder,
                        std::string_view file) {
    std::string url = "ftp://" + host + ":" + std::to_string(port) + "/";
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    if (!folder.empty() && folder != "/") {
        // A leading "/" names the folder from the server's root.
        if (folder.front() == '/') {
            url += "%2F";
            folder.remove_prefix(1);
        }
        url += Encode(folder, true) + "/";
    }
    return url + Encode(file, false);
}

void AlarmFtpUpload(AlarmRun& run) {
    const AlarmJob& job = run.Job();
    AlarmActionHost& host = run.Host();
    if (!job.camera) return;
    vdl::engine::twebcam& camera = *job.camera;
    // The manager set the flag when it started the upload; it clears however the upload ends.
    camera.AlarmUploadBusy = true;
    ClearOnExit clear(camera.AlarmUploadBusy);

    const FtpSettingsRecord& ftp = job.records->ftp;
    const std::string server_text = ftp.Server();
    if (server_text.empty()) return;
    host.FtpLogOn() = ftp.WriteLog() ? 1 : 0;

    const auto cam = camera.Settings();
    const ServerAddress server = ParseServerText(server_text, 21);
    const auto now = vdl::platform::ToLocal(host.ActionClock().Now());
    const std::string remote = AlarmFtpRemoteName(*cam, now);

    TempPicture picture(camera.RecordFolder(), "alm", host.ActionClock());
    AlarmFtpLogTarget log{&host.FtpLog(), ftp.WriteLog(), picture.Path().string(),
                          &host.ActionClock()};
    const bool copied =
        picture.CopyFrom(fs::path(camera.RecordFolder()) / "lastalm.jpg", camera.Lock());
    std::unique_ptr<std::FILE, FileClose> file(copied ? std::fopen(picture.Path().c_str(), "rb")
                                                      : nullptr);
    if (!file) {
        AlarmFtpLogError(log, "FTP exception Cannot open file \"" + log.local_file + "\"");
        return;
    }
    std::error_code ec;
    const auto size = fs::file_size(picture.Path(), ec);

    // Names from the settings become FTP commands: one with a line break in it could add
    // commands of its own, so such a name is not uploaded.
    const std::string fixed = cam->AlarmFtpFileName();
    if (HasControl(remote) || HasControl(ftp.AlarmFolder()) ||
        (cam->FixedAlarmFtpName() && HasControl(fixed))) {
        AlarmFtpLogError(log, "FTP exception Invalid file name");
        return;
    }

    // Declared before the transfer: its clean-up still sends QUIT and reports it.
    Trail trail{&log};
    // With a fixed name the old picture is deleted and the new one renamed over it only after
    // the upload; a missing old picture or a failed rename does not count as a failure.
    vdl::platform::CurlSlist post;
    if (cam->FixedAlarmFtpName()) {
        const std::string name = vdl::platform::Utf8ToCp1252(fixed);
        try {
            post = vdl::platform::MakeCurlSlist(
                {"*DELE " + name, "*RNFR " + name + ".new", "*RNTO " + name});
        } catch (const std::exception& e) {
            // Half the commands would leave the picture under its ".new" name.
            AlarmFtpLogError(log, std::string("FTP exception ") + e.what());
            return;
        }
    }

    CurlTransfer transfer(host.Timeouts(), [&run] { return run.Stopping(); });
    CURL* c = transfer.Handle();
    const std::string url = AlarmFtpUrl(server.host, server.port, ftp.AlarmFolder(), remote);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    const std::string user = vdl::platform::Utf8ToCp1252(ftp.User());
    const std::string password = vdl::platform::Utf8ToCp1252(ftp.Password());
    curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    if (!ftp.Passive()) curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READDATA, file.get());
    if (!ec) curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));

    if (post) curl_easy_setopt(c, CURLOPT_POSTQUOTE, post.get());
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &DebugTrail);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &trail);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    if (!transfer.Perform()) AlarmFtpLogError(log, "FTP exception " + transfer.Error());
}

}  // namespace vdl::alarms
