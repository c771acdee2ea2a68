#pragma once
// Shared fixture of the alarm manager and alarm action tests: cameras that are never started
// (their folders made by hand), a fake clock, a sound and a window that record what they were
// asked, the alarms log in a temporary file, and the manager built over them.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "alarms/manager/talarmmanager.h"
#include "engine/camera/camerahost.h"
#include "engine/settings/tmaincontext.h"
#include "engine/camera/twebcam.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/finnish.h"
#include "platform/jpeg.h"
#include "platform/thread/mainthread.h"
#include "testing/fakeclock.h"
#include "testing/temphome.h"

namespace vdl::alarms::testkit {

namespace fs = std::filesystem;

class KitHost : public vdl::engine::CameraHost {
  public:
    vdl::engine::tmaincontext& Context() override { return context; }
    vdl::engine::ProxySettings Proxy() const override { return {}; }
    void JpegFrameArrived(const vdl::engine::CameraFrame&) override {}
    void BitmapFrameArrived(const vdl::engine::CameraFrame&) override {}
    void CameraStatusChanged(int, int) override {}
    std::span<const std::string> ModelNamesLower() const override { return {}; }
    bool ModelHasPtz(std::size_t) const override { return false; }
    vdl::engine::tmaincontext context;
};

// The local actions record into one list, in the order they ran ("sound <file>", "show <index>",
// "open <address>"), besides a list of their own.
class RecordingSound : public AlarmSound {
  public:
    explicit RecordingSound(std::vector<std::string>& actions) : actions_(actions) {}
    void Play(const std::string& file) override {
        played.push_back(file);
        actions_.push_back("sound " + file);
    }
    std::vector<std::string> played;

  private:
    std::vector<std::string>& actions_;
};

class RecordingWindow : public AlarmWindow {
  public:
    explicit RecordingWindow(std::vector<std::string>& actions) : actions_(actions) {}
    void ShowAlarmCamera(int index) override {
        shown.push_back(index);
        actions_.push_back("show " + std::to_string(index));
    }
    void OpenAddress(const std::string& url) override {
        opened.push_back(url);
        actions_.push_back("open " + url);
    }
    std::vector<int> shown;
    std::vector<std::string> opened;

  private:
    std::vector<std::string>& actions_;
};

// Polls until done() with a generous time-out, serving hand-offs.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return vdl::platform::MainThread::WaitServing(done, timeout);
}

inline std::vector<std::uint8_t> SmallJpeg(bool top_white = true) {
    QImage img(32, 32, QImage::Format_BGR888);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool white = (y < 16) == top_white;
            img.setPixel(x, y, white ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
    return vdl::platform::EncodeJpeg(img, 90);
}

inline void WriteFile(const fs::path& p, std::span<const std::uint8_t> bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::string> ReadLines(const fs::path& p) {
    std::vector<std::string> out;
    std::ifstream f(p, std::ios::binary);
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

class AlarmKit : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        base_ = Temp() / "cams";
        fs::create_directories(base_);
        host_.context.AlarmLog.SetFileName((Temp() / "alarms.txt").string());
        host_.context.AlarmLog.Enabled = 1;
    }
    void TearDown() override {
        manager_.reset();
        cameras_.clear();
        TempHome::TearDown();
    }

    // A camera at the next index; configure edits its record before it is made.
    vdl::engine::twebcam& AddCamera(
        const std::string& name,
        const std::function<void(vdl::engine::twebcamsettings&)>& configure = {}) {
        auto rec = vdl::engine::twebcamsettings::DefaultSettings(name);
        rec.SetUseGlobalAlarmSettings(false);
        if (configure) configure(rec);
        const int index = static_cast<int>(cameras_.size());
        cameras_.push_back(vdl::engine::twebcam::CreateFromRecord(host_, NoThreads(), rec, index,
                                                                  index, base_.string(), clock_));
        auto& cam = *cameras_.back();
        fs::create_directories(cam.CameraFolder());
        fs::create_directories(cam.RecordFolder());
        return cam;
    }

    // The camera's own alarm settings replaced.
    static void SetAlarms(vdl::engine::twebcamsettings& rec, const talarmsettingsrec& alarms) {
        rec.SetAlarmSettings(alarms.Bytes());
    }

    talarmmanager& Manager(ActionTimeouts timeouts = {}) {
        if (!manager_) {
            talarmmanager::Options o;
            o.clock = clock_ptr_ ? clock_ptr_ : &clock_;
            o.ftp_log_file = FtpLogPath();
            o.timeouts = timeouts;
            manager_ = std::make_unique<talarmmanager>(
                host_.context,
                [this](int i) -> vdl::engine::twebcam* {
                    return i >= 0 && i < static_cast<int>(cameras_.size()) ? cameras_[i].get()
                                                                           : nullptr;
                },
                sound_, window_, ftp_lock_, o);
            manager_->AlarmsOn = true;
        }
        return *manager_;
    }

    fs::path FtpLogPath() const { return Temp() / "FTPLOG.txt"; }
    std::vector<std::string> AlarmLogLines() const { return ReadLines(Temp() / "alarms.txt"); }

    // The camera as just started: its start time is now on the wall clock.
    void MarkStarted(vdl::engine::twebcam& cam) {
        cam.StartTime = vdl::platform::ToDateTime(clock_.Now());
        cam.LastMotionTime = 0;
    }

    void Advance(std::chrono::milliseconds ms) { clock_.Advance(ms); }

    static vdl::engine::AcquisitionThreadFactory NoThreads() {
        return [](vdl::engine::twebcam&,
                  vdl::engine::AcquisitionRole) -> std::unique_ptr<vdl::engine::AcquisitionThread> {
            return nullptr;
        };
    }

    KitHost host_;
    vdl::testing::FakeClock clock_;
    vdl::platform::Clock* clock_ptr_ = nullptr;  // another clock for the manager when set
    std::vector<std::string> local_actions_;     // every local action, in order
    RecordingSound sound_{local_actions_};
    RecordingWindow window_{local_actions_};
    std::mutex ftp_lock_;
    fs::path base_;
    std::vector<std::unique_ptr<vdl::engine::twebcam>> cameras_;
    std::unique_ptr<talarmmanager> manager_;
};

}  // namespace vdl::alarms::testkit
