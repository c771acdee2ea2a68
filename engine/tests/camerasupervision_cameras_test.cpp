// Supervision with real acquisition threads on local push cameras: the kick is the only way
// a parked camera goes on, and a station whose cameras deliver nothing is never kicked.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/camera/camerahost.h"
#include "engine/camera/tstreamthread.h"
#include "engine/camera/twebcam.h"
#include "engine/settings/tmaincontext.h"
#include "engine/supervision/camerasupervision.h"
#include "platform/thread/mainthread.h"
#include "testing/fakecamera.h"
#include "testing/fakeserver.h"
#include "testing/temphome.h"

namespace vdl::engine {
namespace {

using namespace std::chrono_literals;
using vdl::testing::FakeConnection;
using vdl::testing::FakeServer;

class KickedHost : public CameraHost, public CameraThreadsControl {
  public:
    tmaincontext& Context() override { return context; }
    ProxySettings Proxy() const override { return {}; }
    void JpegFrameArrived(const CameraFrame& frame) override {
        cameras[static_cast<std::size_t>(frame.index)]->SetLastFrame(frame.bytes);
    }
    void BitmapFrameArrived(const CameraFrame&) override {}
    void CameraStatusChanged(int, int) override {}
    std::span<const std::string> ModelNamesLower() const override { return {}; }
    bool ModelHasPtz(std::size_t) const override { return false; }

    void ResumeSuspendedThreads() override {
        ++resumes;
        for (auto& c : cameras) c->ResumeSuspendedThreads();
    }
    int RunningCount() const override { return static_cast<int>(cameras.size()); }

    tmaincontext context;
    std::vector<std::unique_ptr<twebcam>> cameras;
    int resumes = 0;  // main thread
};

class SupervisedCamerasTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        std::filesystem::create_directories(Temp() / "cams");
        host.context.AutoTuneOff = true;  // no pacing delay: the kick alone paces
        supervision = std::make_unique<CameraSupervision>(host.context, host);
        supervision->SetKickEnabled(true);
    }
    void TearDown() override {
        supervision->SetKickEnabled(false);
        for (auto& c : host.cameras) c->Stop();
        host.cameras.clear();
        supervision.reset();
        TempHome::TearDown();
    }

    void AddCameras(int count, int port) {
        for (int i = 0; i < count; ++i) {
            auto rec = twebcamsettings::DefaultSettings("Kamera" + std::to_string(i));
            rec.SetAddress("127.0.0.1:" + std::to_string(port));
            rec.SetStreamPath("video.mjpg");
            rec.SetConnectionType(0);
            host.cameras.push_back(twebcam::CreateFromRecord(host, tstreamthread::Factory(), rec,
                                                             i, i, (Temp() / "cams").string()));
        }
        for (auto& c : host.cameras) c->Start(kModeMonitor);
    }
    std::uint64_t Taken(std::size_t i) const {
        auto* t = dynamic_cast<tstreamthread*>(host.cameras[i]->CurrentAcquisitionThread());
        return t ? t->Pipeline().FramesTaken() : 0;
    }
    std::vector<std::uint64_t> AllTaken() const {
        std::vector<std::uint64_t> out;
        for (std::size_t i = 0; i < host.cameras.size(); ++i) out.push_back(Taken(i));
        return out;
    }
    // Serves hand-offs and queued calls (the kick) until done, at most 60 s.
    static bool Serve(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            vdl::platform::MainThread::ServePending();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    KickedHost host;
    std::unique_ptr<CameraSupervision> supervision;
};

// A push camera with more pictures than the test takes, sent as fast as the client reads.
FakeServer::Script ManyPictures() {
    return [](FakeConnection& c) {
        vdl::testing::MjpegStream stream;
        for (int i = 0; i < 8; ++i) stream.pictures.push_back(vdl::testing::TestJpeg(i));
        if (!vdl::testing::ReadHttpRequest(c)) return;
        if (!c.Send(stream.ReplyHead())) return;
        for (int i = 0; i < 2000; ++i) {
            if (!c.Send(stream.Part(stream.pictures[static_cast<std::size_t>(i) % 8]))) return;
        }
    };
}

// While the main thread does not come back to its loop, no camera takes more than the one
// frame it was already receiving, and the parked threads post one request between them; once
// the main thread serves again, every camera goes on.
TEST_F(SupervisedCamerasTest, BlockedMainThreadHoldsEveryCameraUntilItServesAgain) {
    constexpr int kCameras = 4;
    FakeServer server(ManyPictures());
    AddCameras(kCameras, server.Port());
    ASSERT_TRUE(Serve([&] {
        for (std::size_t i = 0; i < kCameras; ++i)
            if (Taken(i) < 3) return false;
        return true;
    }));

    // Blocked: the main thread neither serves hand-offs nor runs its loop.
    const auto before = AllTaken();
    const std::uint64_t posted_before = host.context.Kick.Posted();
    std::this_thread::sleep_for(300ms);
    const auto during = AllTaken();
    for (std::size_t i = 0; i < kCameras; ++i) {
        EXPECT_LE(during[i] - before[i], 1u) << "camera " << i;
    }
    EXPECT_LE(host.context.Kick.Posted() - posted_before, 1u);

    ASSERT_TRUE(Serve([&] {
        for (std::size_t i = 0; i < kCameras; ++i)
            if (Taken(i) < during[i] + 3) return false;
        return true;
    }));
}

// Sixteen cameras connected to a camera that never sends a picture: nothing parks, so
// nothing asks for a kick and the main loop never sweeps the cameras.
TEST_F(SupervisedCamerasTest, QuietStationPostsNoKick) {
    FakeServer server([](FakeConnection& c) {
        (void)vdl::testing::ReadHttpRequest(c);
        c.WaitForPeerClose(120s);
    });
    AddCameras(16, server.Port());
    // Enabling posted one request of its own; served here.
    ASSERT_TRUE(Serve([&] { return server.ConnectionCount() >= 16; }));
    const std::uint64_t posted = host.context.Kick.Posted();
    const int resumes = host.resumes;
    // However long it is watched: a count, not a time bound (the watchdog is 25 s away).
    Serve([] { return false; }, 1500ms);
    EXPECT_EQ(host.context.Kick.Posted(), posted);
    EXPECT_EQ(host.resumes, resumes);
    EXPECT_LE(resumes, 1);
}

}  // namespace
}  // namespace vdl::engine
