// Supervision with real acquisition threads on local push cameras: a parked camera goes on
// only with the kick or the pass its served frame brought, nothing goes on while the main
// thread is blocked or the sweeps are held, and a station whose cameras deliver nothing is
// never kicked.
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
    FramePipeline& Road(std::size_t i) const {
        return dynamic_cast<tstreamthread&>(*host.cameras[i]->CurrentAcquisitionThread())
            .Pipeline();
    }
    bool AllParked() const {
        for (const auto& c : host.cameras) {
            const AcquisitionThread* t = c->CurrentAcquisitionThread();
            if (t == nullptr || !t->Suspended()) return false;
        }
        return true;
    }
    // Whether every camera has taken n frames more than from says.
    std::function<bool()> EachTook(std::vector<std::uint64_t> from, std::uint64_t n) const {
        return [this, from = std::move(from), n] {
            for (std::size_t i = 0; i < from.size(); ++i)
                if (Taken(i) < from[i] + n) return false;
            return true;
        };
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

    // Serves hand-offs only: the main loop never runs, so no kick is ever served.
    static bool ServeHandOffsOnly(const std::function<bool()>& done,
                                  std::chrono::milliseconds limit = 60s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            vdl::platform::MainThread::WaitServing([] { return false; }, 1ms);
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
    ASSERT_TRUE(Serve(EachTook(std::vector<std::uint64_t>(kCameras, 0), 3)));

    // Blocked: the main thread neither serves hand-offs nor runs its loop.
    const auto before = AllTaken();
    const std::uint64_t posted_before = host.context.Kick.Posted();
    std::this_thread::sleep_for(300ms);
    const auto during = AllTaken();
    for (std::size_t i = 0; i < kCameras; ++i) {
        EXPECT_LE(during[i] - before[i], 1u) << "camera " << i;
    }
    EXPECT_LE(host.context.Kick.Posted() - posted_before, 1u);

    ASSERT_TRUE(Serve(EachTook(during, 3)));
}

// While nothing holds the sweeps, the turn that serves a frame lets its thread go on: the
// cameras keep taking frames with no kick served at all, and no park waits for one.
TEST_F(SupervisedCamerasTest, ServedFrameGoesOnWithoutAKickWhileTheSweepsAreFree) {
    constexpr int kCameras = 3;
    FakeServer server(ManyPictures());
    AddCameras(kCameras, server.Port());
    ASSERT_TRUE(Serve(EachTook(std::vector<std::uint64_t>(kCameras, 0), 3)));

    const auto before = AllTaken();
    const int resumes = host.resumes;
    std::vector<std::uint64_t> waited;
    std::vector<std::uint64_t> passed;
    for (std::size_t i = 0; i < kCameras; ++i) {
        waited.push_back(Road(i).ParksWaited());
        passed.push_back(Road(i).ParksPassed());
    }
    ASSERT_TRUE(ServeHandOffsOnly(EachTook(before, 6)));
    EXPECT_EQ(host.resumes, resumes);
    for (std::size_t i = 0; i < kCameras; ++i) {
        EXPECT_EQ(Road(i).ParksWaited(), waited[i]) << "camera " << i;
        EXPECT_GE(Road(i).ParksPassed(), passed[i] + 5) << "camera " << i;
    }
}

// A start-all holds the sweeps: a thread whose frame is served meanwhile, or whose pass came
// before the hold, parks and stays parked however often the main loop serves (kicks
// included); the release's kick lets every one go on.
TEST_F(SupervisedCamerasTest, HeldSweepsKeepAServedThreadParkedUntilTheKick) {
    constexpr int kCameras = 3;
    FakeServer server(ManyPictures());
    AddCameras(kCameras, server.Port());
    ASSERT_TRUE(Serve(EachTook(std::vector<std::uint64_t>(kCameras, 0), 3)));

    std::vector<std::uint64_t> waited;
    for (std::size_t i = 0; i < kCameras; ++i) waited.push_back(Road(i).ParksWaited());
    host.context.Kick.Hold();  // what a start-all or stop-all does while it runs
    ASSERT_TRUE(Serve([&] { return AllParked(); }));
    const auto parked = AllTaken();
    for (std::size_t i = 0; i < kCameras; ++i) {
        EXPECT_EQ(Road(i).ParksWaited(), waited[i] + 1) << "camera " << i;
    }
    const int resumes = host.resumes;
    // Hand-offs and posted calls served all along: a count, not a time bound.
    Serve([] { return false; }, 500ms);
    EXPECT_TRUE(AllParked());
    EXPECT_EQ(AllTaken(), parked);
    EXPECT_EQ(host.resumes, resumes) << "a kick served during the hold resumes nobody";

    host.context.Kick.Release();
    ASSERT_TRUE(Serve(EachTook(parked, 3)));
    EXPECT_GT(host.resumes, resumes);
    for (std::size_t i = 0; i < kCameras; ++i) {
        EXPECT_EQ(Road(i).ParksWaited(), waited[i] + 1)
            << "camera " << i << ": the park of the hold was the only wait, passes after it";
    }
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
