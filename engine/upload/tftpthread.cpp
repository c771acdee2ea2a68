#include "engine/upload/tftpthread.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "engine/camera/cameraaddresses.h"
#include "engine/camera/twebcam.h"
#include "engine/helpers/commandtemplate.h"
#include "engine/helpers/httptime.h"
#include "engine/models/cameramodels.h"
#include "engine/ptz/ptzhttp.h"
#include "engine/ptz/ptzrequest.h"
#include "engine/settings/ftpsettingsrecord.h"
#include "engine/settings/tmaincontext.h"
#include "platform/finnish.h"
#include "platform/net/ftpupload.h"
#include "platform/net/httpclient.h"

namespace vdl::engine {

namespace fs = std::filesystem;

struct tFTPthread::Round {
    FtpSettingsRecord ftp;
    std::shared_ptr<const twebcamsettings> camera;
    std::string record_folder;
    std::string camera_folder;
    bool preset = false;
    PtzRequest preset_request;
    std::string user, password;
    ProxySettings proxy;
};

namespace {

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The local copy of the picture: made by exclusive create (never over another file), always
// deleted at the end of the round.
class LocalCopy {
  public:
    LocalCopy(const std::string& folder, const vdl::platform::Clock& clock) {
        const std::string stem = folder + MsSince1970Text(clock);
        for (int i = 0; i < 100 && fd_ < 0; ++i) {
            path_ = stem + (i == 0 ? "" : "-" + std::to_string(i)) + ".jpg";
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        }
        if (fd_ < 0) path_.clear();
    }
    ~LocalCopy() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    LocalCopy(const LocalCopy&) = delete;
    LocalCopy& operator=(const LocalCopy&) = delete;

    const std::string& Path() const { return path_; }
    // Copies the file in; false when it cannot be read or written whole.
    bool Fill(const std::string& source) {
        if (fd_ < 0) return false;
        std::ifstream in(source, std::ios::binary);
        if (!in) return false;
        char buffer[65536];
        while (in) {
            in.read(buffer, sizeof buffer);
            const std::streamsize n = in.gcount();
            for (std::streamsize done = 0; done < n;) {
                const ssize_t w = ::write(fd_, buffer + done, static_cast<std::size_t>(n - done));
                if (w <= 0) return false;
                done += w;
            }
        }
        ::close(fd_);
        fd_ = -1;
        return true;
    }

  private:
    std::string path_;
    int fd_ = -1;
};

// "host" or "host:port"; 21 when the port is missing or not a number.
std::pair<std::string, int> ServerOf(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return {text, 21};
    int port = 21;
    try {
        std::size_t used = 0;
        const std::string rest = text.substr(colon + 1);
        const int p = std::stoi(rest, &used);
        if (used == rest.size() && p > 0 && p < 65536) port = p;
    } catch (const std::exception&) {
    }
    return {text.substr(0, colon), port};
}

}  // namespace

tFTPthread::tFTPthread(twebcam& camera, std::mutex& log_lock, fs::path log_file,
                       FtpStepLimits limits, vdl::platform::Clock& clock)
    : camera_(camera), log_(log_lock, std::move(log_file)), limits_(limits), clock_(clock) {
    SetName("vdl-ftp");
    SetPriority(vdl::platform::ThreadPriority::kLowest);
}

tFTPthread::~tFTPthread() {
    Terminate();
    WaitFor();
}

std::string tFTPthread::RemoteStampName(const vdl::platform::LocalDateTime& t) {
    return TwoDigitText(t.month) + TwoDigitText(t.day) + TwoDigitText(t.hour) +
           TwoDigitText(t.minute) + TwoDigitText(t.second);
}

std::chrono::milliseconds tFTPthread::RoundWait(std::int32_t interval_seconds) {
    const std::int64_t ms = std::int64_t{interval_seconds} * 1000;
    return std::chrono::milliseconds(ms <= 992 ? 1000 : ms);
}

std::string tFTPthread::Stamp() const {
    const auto now = vdl::platform::ToLocal(clock_.Now());
    return vdl::platform::FormatShortDate(now) + " " + vdl::platform::FormatLongTime(now);
}

void tFTPthread::LogTrail(const Round& round, const std::string& local_file, std::string_view text) {
    if (!round.ftp.WriteLog()) return;
    log_.Append("FTP: (" + local_file + ") :" + Stamp() + ": " + std::string(text));
}

void tFTPthread::LogTimeout(const Round& round) {
    if (round.ftp.WriteLog()) log_.Append("FTP: " + Stamp() + ": TIMEOUT!");
}

tFTPthread::Round tFTPthread::MoveToUploadPosition() {
    Round r;
    Synchronize([&] {
        r.ftp = FtpSettingsRecord::FromImage(camera_.Host().Context().FtpSettings);
        r.camera = camera_.Settings();
        r.record_folder = camera_.RecordFolder();
        r.camera_folder = camera_.CameraFolder();
        const twebcamsettings& s = *r.camera;
        const auto models = camera_.Host().Models();
        const tcameradefinition* model = models ? models->Find(s.ModelName()) : nullptr;
        const int n = s.FtpPreset();
        if (n == 0 || model == nullptr || model->PresetTemplate().empty()) return;
        // The preset of this camera, not of whichever camera the window shows.
        const int first = s.UseChannelTemplate() && s.Channel() != 0 ? s.Channel() : n;
        const std::string text = ExpandCommandTemplate(model->PresetTemplate(), first, n,
                                                       CameraAddresses(s).PresetCode(n));
        r.preset = true;
        r.preset_request = BuildPtzRequest(s.Address(), text);
        if (s.UseLogin()) {
            r.user = s.LoginUser();
            r.password = s.LoginPassword();
        }
        r.proxy = camera_.Host().Proxy();
    });
    return r;
}

void tFTPthread::SendPreset(const Round& round) {
    vdl::platform::HttpClient http(Loop());
    http.SetTerminateGrace(std::chrono::milliseconds(0));
    http.SetTimeout(kPresetRequestLimit);
    SetHttpProxy(http, round.proxy);
    http.SetUser(round.user);
    http.SetPassword(round.password);
    try {
        if (round.preset_request.post)
            http.Post(round.preset_request.url, round.preset_request.body);
        else
            http.Get(round.preset_request.url);
    } catch (const std::exception&) {
        // The upload goes on from wherever the camera points.
    }
}

void tFTPthread::Upload(const Round& round, bool& timed_out) {
    const twebcamsettings& s = *round.camera;
    const bool fixed = s.FixedFtpName();
    const std::string remote =
        fixed ? s.FtpFileName() + ".new"
              : s.Name() + RemoteStampName(vdl::platform::ToLocal(clock_.Now())) + ".jpg";
    LocalCopy copy(round.record_folder, clock_);
    bool copied = false;
    {
        // The frame road writes lastpic.jpg under the camera lock.
        std::lock_guard lock(camera_.Lock());
        copied = copy.Fill(round.camera_folder + "lastpic.jpg");
    }
    const std::string local = copy.Path();
    std::unique_ptr<std::FILE, FileClose> file(copied ? std::fopen(local.c_str(), "rb") : nullptr);
    if (!file) {
        LogTrail(round, local, "FTP exception Cannot open file \"" + local + "\"");
        return;
    }
    std::error_code ec;
    const auto size = fs::file_size(local, ec);

    const auto [host, port] = ServerOf(round.ftp.Server());
    vdl::platform::FtpUploadJob job;
    job.host = host;
    job.port = port;
    job.folder = round.ftp.PeriodicFolder();
    job.name = remote;
    job.user = round.ftp.User();
    job.password = round.ftp.Password();
    job.passive = round.ftp.Passive();
    job.source = file.get();
    if (!ec) job.size = size;
    if (fixed) {
        // The fixed name is replaced only once the new picture has arrived whole.
        const std::string name = s.FtpFileName();
        job.after = {"DELE " + name, "RNFR " + name + ".new", "RNTO " + name};
    }
    // The step limits: log-on within the connect limit, the rest within the upload limit. The
    // step's own deadline decides a time-out. libcurl's limits sit a margin past it: it counts
    // in whole milliseconds, rounded either way, so at an equal limit it could give up a moment
    // before the deadline had passed here, and the step would count as a failure, with the
    // round interval waited after it. libcurl's wait for any one answer of the server comes
    // from its connect limit, so a server that falls silent for that long during the upload
    // step fails the step; that is not the step's time-out. The log-off (QUIT) runs inside
    // the transfer, so that its own limit and a stop reach it too; libcurl waits for its
    // answer as for any other.
    job.log_off_within = true;
    job.connect_timeout = limits_.connect + kClientLimitMargin;
    job.total_timeout = limits_.connect + limits_.upload + kClientLimitMargin;
    auto deadline = clock_.Monotonic() + limits_.connect;
    bool logged_on = false;
    bool logging_off = false;
    job.stop = [&] {
        if (Terminated()) return true;
        if (clock_.Monotonic() > deadline) {
            timed_out = true;
            return true;
        }
        return false;
    };
    job.trail = [&](std::string_view line) {
        if (!logged_on && line.starts_with("230")) {
            logged_on = true;
            deadline = clock_.Monotonic() + limits_.upload;
        } else if (!logging_off && line == "QUIT") {
            logging_off = true;
            deadline = clock_.Monotonic() + limits_.log_off;
        }
        LogTrail(round, local, line);
    };
    const std::string error = vdl::platform::UploadFtpFile(job);
    // The check above runs about once a second while libcurl waits; when libcurl's own limit
    // ends the step first, the step's deadline has passed by then. A log-off that libcurl
    // gave up on is no error of the upload, but its step ran over all the same.
    if ((!error.empty() || logging_off) && clock_.Monotonic() > deadline) timed_out = true;
    if (timed_out && !Terminated()) {
        LogTimeout(round);
        return;
    }
    timed_out = false;
    // An interruption's text begins with its code, 301; any other failure is logged, whatever
    // its text holds ("port 2301", "after 1301 milliseconds").
    if (!error.empty() && !Terminated() && !error.starts_with("301"))
        LogTrail(round, local, "FTP exception " + error);
}

void tFTPthread::Execute() {
    while (!Terminated()) {
        Round round;
        try {
            round = MoveToUploadPosition();
        } catch (const std::exception&) {
            return;  // the station is closing
        }
        if (Terminated()) return;
        if (round.preset) {
            SendPreset(round);
            if (!WaitPumping(limits_.preset_wait)) return;
        }
        bool timed_out = false;
        Upload(round, timed_out);
        ++rounds_;
        if (timed_out) continue;  // straight on to the next round
        if (!WaitPumping(RoundWait(round.camera->FtpInterval()), {}, vdl::platform::WorkerLoop::kQuietSlice))
            return;
    }
}

}  // namespace vdl::engine
