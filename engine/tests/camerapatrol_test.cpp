// The preset patrol of a camera against a fake camera: the order of the presets, the dwell,
// the monitoring-only mode during a move and what webcams.def keeps meanwhile.
#include <gtest/gtest.h>

#include "engine/camera/twebcam.h"
#include "engine/manager/webcamsdef.h"
#include "engine/ptz/camerapatrol.h"
#include "engine/settings/tmaincontext.h"
#include "engine/tests/ptzkit.h"
#include "testing/idlethread.h"
#include "testing/temphome.h"

namespace vdl::engine {
namespace {

using namespace std::chrono_literals;
using ptztest::RecordingCamera;
using ptztest::RunUntil;

using PatrolHost = ptztest::ModelHost;

constexpr std::uint8_t kMotion = 254;
constexpr std::uint8_t kMonitor = 255;

class CameraPatrolTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        tcameradefinition model;
        model.SetTypeName("Dome");
        model.SetPtzLeft("left");
        model.SetPresetTemplate("preset?n=*&c=!");
        model.SetPresetCount(3);
        host_.models->Add(model);
    }
    void TearDown() override {
        camera_.reset();
        TempHome::TearDown();
    }
    twebcam& Make(const std::string& address, int delay, int presets = 3) {
        auto s = twebcamsettings::DefaultSettings("Kamera");
        s.SetModelName("dome");
        s.SetAddress(address);
        s.SetPatrolPresets(presets);
        s.SetPatrolInterval(1);
        s.SetPatrolMoveDelay(delay);
        s.SetRecordMode(kMotion);
        s.SetNoRecordWhilePatrolMoves(true);
        (void)WebcamsDef::InFolder(Temp()).Append(s);
        camera_ = twebcam::CreateFromRecord(host_, vdl::testing::IdleThreads(), s, 0, 0,
                                            Temp().string());
        camera_->SetEffectiveMode(kMotion);
        return *camera_;
    }
    std::uint8_t StoredRecordMode() const {
        return WebcamsDef::InFolder(Temp()).Read(0)->RecordMode();
    }
    bool MoveEnded() { return RunUntil([&] { return camera_->Patrol().MovesRunning() == 0; }); }
    std::vector<std::string> Presets(const RecordingCamera& cam) const {
        std::vector<std::string> out;
        for (const auto& r : cam.Seen()) out.push_back(r.request.target);
        return out;
    }

    PatrolHost host_;
    std::unique_ptr<twebcam> camera_;
};

// 1, 2, 3, 1: each move ends by arming the patrol timer for the interval.
TEST_F(CameraPatrolTest, VisitsPresetsInTurn) {
    RecordingCamera cam;
    twebcam& c = Make(cam.Address(), 0);
    c.StartPatrol();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(MoveEnded());
        ASSERT_TRUE(c.Patrol().PatrolTimer().isActive());
        EXPECT_EQ(c.Patrol().PatrolTimer().interval(), 1000);
        if (i < 3) c.PatrolTimerFired();
    }
    EXPECT_EQ(Presets(cam), (std::vector<std::string>{"/preset?n=1&c=1", "/preset?n=2&c=2",
                                                      "/preset?n=3&c=3", "/preset?n=1&c=1"}));
    c.StopPatrol();
    EXPECT_FALSE(c.Patrol().PatrolTimer().isActive());
    EXPECT_EQ(c.Patrol().Position(), 0);
}

// A camera recording motion monitors only while it moves, yet webcams.def keeps 254 all along
// (a station killed mid-move finds it there); after the move it records motion again. The
// move still runs at the first check: the camera never answers.
TEST_F(CameraPatrolTest, MonitorsOnlyDuringTheMoveAndNeverStoresIt) {
    RecordingCamera hung(200, true);
    twebcam& c = Make(hung.Address(), 1);
    c.StartPatrol();
    ASSERT_TRUE(RunUntil([&] { return hung.Seen().size() == 1; }));
    EXPECT_TRUE(c.PatrolMoving);
    EXPECT_EQ(c.EffectiveMode(), kMonitor);
    EXPECT_EQ(c.Settings()->RecordMode(), kMonitor);
    EXPECT_EQ(StoredRecordMode(), kMotion);
    ASSERT_TRUE(c.SaveSettings());  // any save meanwhile keeps the real mode
    EXPECT_EQ(StoredRecordMode(), kMotion);
    c.StopPatrol();  // interrupts the hanging request; the dwell still follows
    ASSERT_TRUE(MoveEnded());
    EXPECT_FALSE(c.PatrolMoving);
    EXPECT_EQ(c.EffectiveMode(), kMotion);
    EXPECT_EQ(c.Settings()->RecordMode(), kMotion);
    EXPECT_EQ(StoredRecordMode(), kMotion);
    EXPECT_FALSE(c.Patrol().PatrolTimer().isActive());  // stopped mid-dwell: stays off
}

// Delay 1: the move lasts at least a second and arms the timer only at its end.
TEST_F(CameraPatrolTest, DwellOfOneSecondArmsTheTimerAtItsEnd) {
    RecordingCamera cam;
    twebcam& c = Make(cam.Address(), 1);
    const auto start = std::chrono::steady_clock::now();
    c.StartPatrol();
    ASSERT_TRUE(RunUntil([&] { return c.Patrol().PatrolTimer().isActive(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);
    EXPECT_FALSE(c.PatrolMoving);
    EXPECT_EQ(c.EffectiveMode(), kMotion);
}

// A schedule's preset during a dwell overlaps the patrol's move: the modes come back once the
// last move ends, never the temporary 255.
TEST_F(CameraPatrolTest, OverlappingMovesRestoreTheRealModes) {
    RecordingCamera cam;
    twebcam& c = Make(cam.Address(), 1);
    c.StartPatrol();
    ASSERT_TRUE(RunUntil([&] { return cam.Seen().size() == 1; }));
    c.SendPatrolPreset(2);
    EXPECT_EQ(c.Patrol().MovesRunning(), 2);
    ASSERT_TRUE(MoveEnded());
    EXPECT_EQ(c.EffectiveMode(), kMotion);
    EXPECT_EQ(c.Settings()->RecordMode(), kMotion);
    EXPECT_EQ(StoredRecordMode(), kMotion);
    c.StopPatrol();
    EXPECT_EQ(c.Settings()->RecordMode(), kMotion);
    EXPECT_EQ(StoredRecordMode(), kMotion);
}

// Stopping the camera mid-dwell ends the move at once and restores the modes itself.
TEST_F(CameraPatrolTest, StoppingTheCameraEndsTheMove) {
    RecordingCamera cam;
    twebcam& c = Make(cam.Address(), 30);
    c.StartPatrol();
    ASSERT_TRUE(RunUntil([&] { return cam.Seen().size() == 1; }));
    c.Stop();
    EXPECT_EQ(c.Patrol().MovesRunning(), 0);
    EXPECT_FALSE(c.PatrolRunning);
    EXPECT_FALSE(c.PatrolMoving);
    EXPECT_EQ(c.EffectiveMode(), kMotion);
    EXPECT_EQ(c.Settings()->RecordMode(), kMotion);
    EXPECT_EQ(StoredRecordMode(), kMotion);
}

// Interval 0 never arms the timer; random order with no presets goes to preset 1; a camera
// without a model sends nothing but still dwells and ends its move.
TEST_F(CameraPatrolTest, EdgeSettings) {
    RecordingCamera cam;
    auto s = *Make(cam.Address(), 0, 0).Settings();
    s.SetPatrolInterval(0);
    s.SetRandomPatrol(true);
    camera_->ReplaceSettings(s);
    camera_->StartPatrol();
    ASSERT_TRUE(MoveEnded());
    EXPECT_FALSE(camera_->Patrol().PatrolTimer().isActive());
    camera_->PatrolTimerFired();
    ASSERT_TRUE(MoveEnded());
    EXPECT_EQ(camera_->Patrol().Position(), 1);
    EXPECT_EQ(Presets(cam), (std::vector<std::string>{"/preset?n=1&c=1", "/preset?n=1&c=1"}));
    camera_->StopPatrol();
    s.SetModelName("unknown");
    camera_->ReplaceSettings(s);
    camera_->SendPatrolPreset(2);
    ASSERT_TRUE(MoveEnded());
    EXPECT_EQ(cam.Seen().size(), 2u);
    EXPECT_EQ(camera_->EffectiveMode(), kMotion);
}

}  // namespace
}  // namespace vdl::engine
