#include "engine/camera/recordingwindow.h"

#include <chrono>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera/twebcamsettings.h"
#include "testing/fakeclock.h"

namespace {

using namespace vdl::engine;
using namespace std::chrono_literals;

TEST(RecordingWindow, EffectiveStartMode) {
    struct Case {
        int mode;
        std::uint8_t record_mode;
        bool running;
        std::uint8_t current, want;
    };
    const std::vector<Case> cases = {
        {1, 254, false, 255, 254},  // 1: the record's mode
        {1, 0, true, 255, 0},
        {2, 253, false, 255, 253},  // 2 on a stopped camera: the
                                    // record's mode
        {2, 253, true, 0, 0},       // 2 on a running camera keeps its mode
        {0, 254, true, 255, 0},     // explicit modes as given
        {253, 254, false, 0, 253},
        {254, 0, false, 0, 254},
        {255, 0, true, 0, 255},
        {7, 254, false, 254, 255},  // a mode nothing knows: monitor only
        {1, 100, false, 254, 255},  // a damaged record's mode likewise
        {-1, 254, false, 254, 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EffectiveStartMode(c.mode, c.record_mode, c.running, c.current), c.want)
            << c.mode << " " << int(c.record_mode) << " " << c.running;
}

TEST(RecordingWindow, PlanStart) {
    auto s = twebcamsettings::DefaultSettings("Cam001");

    // Mode 2 on a running camera: its mode stays and no second thread starts.
    auto p = PlanStart(s, 2, true, 0);
    EXPECT_TRUE(p.enabled);
    EXPECT_EQ(p.effective_mode, 0);
    EXPECT_FALSE(p.first_start);
    EXPECT_FALSE(p.acquisition_thread || p.port_listener || p.prebuffer || p.ftp_thread);

    // No motion without pre-alarm seconds: no buffer; with them: a buffer.
    p = PlanStart(s, 253, false, 254);
    EXPECT_TRUE(p.first_start);
    EXPECT_TRUE(p.acquisition_thread);
    EXPECT_FALSE(p.prebuffer);
    s.SetPreAlarmSeconds(5);
    EXPECT_TRUE(PlanStart(s, 253, false, 254).prebuffer);
    s.SetPreAlarmSeconds(0);
    EXPECT_TRUE(PlanStart(s, 254, false, 255).prebuffer);  // motion always buffers
    EXPECT_FALSE(PlanStart(s, 0, false, 255).prebuffer);
    EXPECT_FALSE(PlanStart(s, 255, false, 255).prebuffer);

    // Port mode listens on motion instead of fetching pictures; other modes fetch.
    s.SetPortMode(1);
    p = PlanStart(s, 254, false, 255);
    EXPECT_TRUE(p.port_listener);
    EXPECT_FALSE(p.preview_thread);
    EXPECT_FALSE(p.acquisition_thread);
    s.SetMonitorWithoutMotion(true);
    EXPECT_TRUE(PlanStart(s, 254, false, 255).preview_thread);
    p = PlanStart(s, 0, false, 255);
    EXPECT_FALSE(p.port_listener || p.preview_thread);
    EXPECT_TRUE(p.acquisition_thread);

    s.SetPeriodicFtp(true);
    EXPECT_TRUE(PlanStart(s, 1, false, 255).ftp_thread);

    // A disabled camera does nothing and keeps its mode.
    s.SetEnabled(false);
    p = PlanStart(s, 0, false, 253);
    EXPECT_FALSE(p.enabled);
    EXPECT_EQ(p.effective_mode, 253);
    EXPECT_FALSE(p.first_start || p.acquisition_thread || p.prebuffer || p.ftp_thread);
}

TEST(RecordingWindow, ShouldRecordFrameFollowsModeAndWindow) {
    vdl::testing::FakeClock clock;
    RecordingWindow w(clock, kModeMotion);
    struct Case {
        int mode;
        bool closed, open;
    };
    for (const auto& c : std::vector<Case>{
             {0, true, true}, {253, false, true}, {254, false, true}, {255, false, false}}) {
        w.SetEffectiveMode(c.mode);
        w.PostAlarmTimerFired(0, 0);
        EXPECT_EQ(w.ShouldRecordFrame(), c.closed) << c.mode;
        w.HoldRecording();
        EXPECT_EQ(w.ShouldRecordFrame(), c.open) << c.mode;
    }
}

TEST(RecordingWindow, PostAlarmTimeKeepsTheWindowOpenUntilItPasses) {
    vdl::testing::FakeClock clock;
    RecordingWindow w(clock, kModeMotion);
    w.HoldRecording();
    EXPECT_FALSE(w.TimerArmed());

    const auto interval = w.StartPostAlarmTimer(10);
    ASSERT_TRUE(interval.has_value());
    EXPECT_EQ(*interval, 10000ms);
    EXPECT_TRUE(w.Open());
    clock.Advance(9999ms);
    EXPECT_FALSE(w.TimerDue());
    clock.Advance(1ms);
    EXPECT_TRUE(w.TimerDue());

    // Motion again before it fires: the timer stops and the window stays open.
    w.HoldRecording();
    EXPECT_FALSE(w.TimerArmed());
    EXPECT_TRUE(w.Open());

    // Restarting starts the interval again from now.
    w.StartPostAlarmTimer(10);
    clock.Advance(5s);
    w.StartPostAlarmTimer(10);
    clock.Advance(6s);
    EXPECT_FALSE(w.TimerDue());

    EXPECT_FALSE(w.PostAlarmTimerFired(10, 0));
    EXPECT_FALSE(w.Open());
    EXPECT_FALSE(w.TimerArmed());
}

TEST(RecordingWindow, NoPostAlarmTimeClosesAtOnce) {
    vdl::testing::FakeClock clock;
    RecordingWindow w(clock, kModeMotion);
    w.HoldRecording();
    EXPECT_FALSE(w.StartPostAlarmTimer(0).has_value());
    EXPECT_FALSE(w.Open());
    EXPECT_FALSE(w.TimerArmed());
    EXPECT_FALSE(w.ShouldRecordFrame());
}

TEST(RecordingWindow, APortAlarmRecordingEndsWithItsPostAlarmTime) {
    vdl::testing::FakeClock clock;
    RecordingWindow w(clock, kModeMotion);
    EXPECT_TRUE(w.PostAlarmTimerFired(5, 1));
    EXPECT_FALSE(w.PostAlarmTimerFired(0, 1));
    EXPECT_FALSE(w.PostAlarmTimerFired(5, 0));
}

}  // namespace
