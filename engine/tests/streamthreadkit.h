#pragma once
// A camera with the real acquisition thread, for the tests of tstreamthread and the HTTP
// drivers: a host that keeps every delivered frame and status, a kick timer standing in for
// the main window's, the watchdog and reconnect pause shortened, and waits that keep serving
// the hand-offs.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "engine/settings/tmaincontext.h"
#include "engine/camera/tstreamthread.h"
#include "engine/camera/twebcam.h"
#include "platform/files.h"
#include "platform/thread/mainthread.h"
#include "recordings/format/mjpgfilereader.h"
#include "testing/temphome.h"

namespace vdl::engine::testkit {

using Bytes = std::vector<std::uint8_t>;

class StreamHost : public CameraHost {
  public:
    tmaincontext& Context() override { return context; }
    ProxySettings Proxy() const override {
        std::lock_guard lock(mu);
        return proxy;
    }
    // A decoded frame's bytes are asked for here, as a remote client would.
    void JpegFrameArrived(const CameraFrame& frame) override {
        if (on_frame) on_frame(frame);
        if (frame.bytes) frames.push_back(*frame.bytes);
        if (frame.decoded) {
            frames.push_back(*frame.decoded->Get());
            pictures.push_back(frame.decoded->Frame().Full());
        }
    }
    // The bitmap road's frames (capture devices, the maker controls): their full pictures.
    void BitmapFrameArrived(const CameraFrame& frame) override {
        if (on_frame) on_frame(frame);
        if (frame.decoded) bitmap_pictures.push_back(frame.decoded->Frame().Full());
    }
    void CameraStatusChanged(int, int code) override { statuses.push_back(code); }
    std::span<const std::string> ModelNamesLower() const override { return {}; }
    bool ModelHasPtz(std::size_t) const override { return false; }

    void SetProxy(ProxySettings p) {
        std::lock_guard lock(mu);
        proxy = std::move(p);
    }

    tmaincontext context;
    // Sees every frame of either road first (main thread).
    std::function<void(const CameraFrame&)> on_frame;
    std::vector<Bytes> frames;  // main thread
    std::vector<QImage> pictures;  // the full pictures of the decoded frames (main thread)
    std::vector<QImage> bitmap_pictures;  // main thread
    std::vector<int> statuses;  // main thread
    mutable std::mutex mu;
    ProxySettings proxy;
};

inline Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

class StreamThreadTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        base_ = Temp() / "cams";
        std::filesystem::create_directories(base_);
        saved_watchdog_ = tstreamthread::WatchdogIntervalMs.load();
        saved_step_ = tstreamthread::ReconnectStepMs.load();
        tstreamthread::WatchdogIntervalMs = 400;
        tstreamthread::ReconnectStepMs = 20;
        host.context.ErrorLog.SetFileName((Temp() / "virheet.log").string());
        host.context.ErrorLog.Enabled = 1;
        kick.setInterval(1);
        QObject::connect(&kick, &QTimer::timeout, [this] {
            if (camera && kicking) camera->ResumeSuspendedThreads();
        });
        kick.start();
    }
    void TearDown() override {
        kick.stop();
        if (camera) camera->Stop();
        camera.reset();
        tstreamthread::WatchdogIntervalMs = saved_watchdog_;
        tstreamthread::ReconnectStepMs = saved_step_;
        TempHome::TearDown();
    }

    // A started camera "Piha" recording every frame; configure adjusts its record first.
    twebcam& StartCamera(const std::function<void(twebcamsettings&)>& configure,
                         AcquisitionThreadFactory factory = tstreamthread::Factory()) {
        twebcamsettings rec = twebcamsettings::DefaultSettings("Piha");
        configure(rec);
        camera = twebcam::CreateFromRecord(host, std::move(factory), rec, 0, 0, base_.string());
        camera->Start(0);
        return *camera;
    }

    // Waits, serving hand-offs and Qt events, until done or 10 s have passed.
    static bool WaitUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            vdl::platform::MainThread::ServePending();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Serves hand-offs for a while (to show that something does not happen).
    static void ServeFor(std::chrono::milliseconds ms) {
        WaitUntil([] { return false; }, ms);
    }

    std::vector<Bytes> RecordedBytes() {
        camera->Writer().Close();
        std::vector<Bytes> out;
        for (const auto& name : vdl::platform::ListFiles(camera->RecordFolder(), "*.mjpg")) {
            vdl::rec::MjpgFileReader reader(std::filesystem::path(camera->RecordFolder()) / name);
            double time = 0;
            while (auto frame = reader.ReadFrame(time)) out.push_back(*frame);
        }
        return out;
    }
    Bytes FileBytes(const std::filesystem::path& p) const {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string ErrorLogText() const {
        const auto b = FileBytes(Temp() / "virheet.log");
        return std::string(b.begin(), b.end());
    }
    std::filesystem::path LastPic() const {
        return std::filesystem::path(camera->CameraFolder()) / "lastpic.jpg";
    }

    StreamHost host;
    std::unique_ptr<twebcam> camera;
    QTimer kick;
    bool kicking = true;

  private:
    std::filesystem::path base_;
    int saved_watchdog_ = 0;
    int saved_step_ = 0;
};

}  // namespace vdl::engine::testkit
