#include "engine/supervision/camerasupervision.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/datetime.h"
#include "testing/fakeclock.h"

namespace {

using namespace std::chrono_literals;
using vdl::engine::CameraSupervision;
using vdl::engine::CameraThreadsControl;
using vdl::engine::tmaincontext;
using vdl::testing::FakeClock;

struct FakeCameras : CameraThreadsControl {
    void ResumeSuspendedThreads() override {
        ++resumes;
        if (fail) throw std::runtime_error("kamera kaatui");
    }
    int RunningCount() const override {
        ++count_queries;
        if (fail) throw std::runtime_error("kamera kaatui");
        return running;
    }
    int resumes = 0;
    mutable int count_queries = 0;
    int running = 1;
    bool fail = false;
};

struct CameraSupervisionTicks : ::testing::Test {
    CameraSupervisionTicks() {
        context.Config.SetNoAutoTune(0);
        context.Config.SetCpuTarget(50);
        context.Config.SetShowOfps(true);
        supervision.emplace(context, cameras, clock);
        supervision->OnOfpsText = [this](const std::string& text) { labels.push_back(text); };
        supervision->OnTickError = [this](const std::string& text) { errors.push_back(text); };
    }
    // One tick after the given time, with the frames and the idle measurement given.
    void TickAfter(std::chrono::milliseconds after, int frames, int idle_count = 50) {
        clock.Advance(after);
        context.FrameCount += frames;
        context.IdleCount = idle_count;
        context.IdleMax = 100;
        supervision->autotunetimerTimer();
    }

    tmaincontext context;
    FakeCameras cameras;
    FakeClock clock;
    std::optional<CameraSupervision> supervision;
    std::vector<std::string> labels;
    std::vector<std::string> errors;
};

TEST_F(CameraSupervisionTicks, KickIsOffUntilEnabledAndAutoTuneRuns) {
    EXPECT_FALSE(supervision->KickEnabled());
    EXPECT_TRUE(supervision->autotunetimer().isActive());
    EXPECT_EQ(supervision->autotunetimer().interval(), 3000);
}

// A parked thread's request reaches the main loop as a queued call; a failing resume is
// swallowed and reported, and the next request is served again.
TEST_F(CameraSupervisionTicks, RequestFromAParkedThreadResumesEvenWhenTheManagerThrows) {
    supervision->SetKickEnabled(true);
    QCoreApplication::processEvents();  // enabling posted a request of its own
    ASSERT_EQ(cameras.resumes, 1);
    for (const bool fail : {false, true, false}) {
        cameras.fail = fail;
        const int before = cameras.resumes;
        std::thread([&] { context.Kick.Post(); }).join();
        QCoreApplication::processEvents();
        EXPECT_EQ(cameras.resumes, before + 1) << fail;
    }
    EXPECT_EQ(errors, std::vector<std::string>{"kamera kaatui"});
}

// Off, the kick resumes nothing, even for a request queued before it went off.
TEST_F(CameraSupervisionTicks, DisabledKickResumesNothing) {
    supervision->SetKickEnabled(true);
    supervision->SetKickEnabled(false);
    context.Kick.Post();
    QCoreApplication::processEvents();
    EXPECT_EQ(cameras.resumes, 0);
}

TEST_F(CameraSupervisionTicks, FirstTickSetsTheDelayAndTheTimeOnly) {
    const double now = vdl::platform::ToDateTime(clock.Now());
    TickAfter(3s, 40);
    EXPECT_EQ(context.PacingDelay.load(), 200);
    EXPECT_DOUBLE_EQ(context.LastTuneTime, now + 3.0 / 86400);
    EXPECT_TRUE(labels.empty());
    EXPECT_EQ(context.FrameCount.load(), 40);  // counted on into the next tick
    EXPECT_TRUE(supervision->autotunetimer().isActive());
}

TEST_F(CameraSupervisionTicks, LaterTicksShowTheRateAndTuneTheDelay) {
    TickAfter(3s, 0);
    TickAfter(3s, 150, 80);  // 80 % idle against a target of 50
    ASSERT_EQ(labels, std::vector<std::string>{"50FPS"});
    EXPECT_EQ(context.FrameCount.load(), 0);
    EXPECT_EQ(context.PacingDelay.load(), 170);
    TickAfter(10s, 0, 50);  // late: 15 ms per second
    EXPECT_EQ(context.PacingDelay.load(), 320);
    EXPECT_EQ(labels.back(), "0FPS");
}

TEST_F(CameraSupervisionTicks, AutoTuneOffStillShowsTheRateButKeepsTheDelay) {
    context.Config.SetNoAutoTune(1);
    TickAfter(3s, 0);
    TickAfter(3s, 37, 0);
    EXPECT_EQ(labels, std::vector<std::string>{"12,3FPS"});
    EXPECT_EQ(context.PacingDelay.load(), 200);
    EXPECT_EQ(cameras.count_queries, 0);
}

// The wall clock set back an hour between two ticks: the rate and the lateness still come
// from the 3 s that really passed.
TEST_F(CameraSupervisionTicks, WallClockChangesDoNotDistortTheTick) {
    for (const auto jump : {-1h, 1h}) {
        labels.clear();
        TickAfter(3s, 0);
        const std::int32_t before = context.PacingDelay.load();
        clock.SetWall(clock.Now() + jump);
        TickAfter(3s, 30, 50);
        EXPECT_EQ(labels.back(), "10FPS") << jump.count();
        EXPECT_EQ(context.PacingDelay.load(), before) << jump.count();
    }
}

TEST_F(CameraSupervisionTicks, FailingTickIsSwallowedAndTheTimerComesBack) {
    TickAfter(3s, 0);
    cameras.fail = true;
    supervision->autotunetimer().stop();
    TickAfter(3s, 0, 10);
    EXPECT_TRUE(supervision->autotunetimer().isActive());
    EXPECT_EQ(errors, std::vector<std::string>{"kamera kaatui"});
    EXPECT_EQ(context.PacingDelay.load(), 200);
}

TEST_F(CameraSupervisionTicks, TargetIsRepairedOnceAnIdleMeasurementExists) {
    cameras.running = 0;  // repaired whether or not a camera runs
    context.Config.bytes[315] = 30;
    TickAfter(3s, 0);
    clock.Advance(3s);
    context.IdleMax = 0;  // no measurement yet: left as stored
    supervision->autotunetimerTimer();
    EXPECT_EQ(context.Config.StoredCpuTarget(), 30);
    TickAfter(3s, 0);
    EXPECT_EQ(context.Config.StoredCpuTarget(), 44);
    EXPECT_EQ(context.PacingDelay.load(), 200);  // no camera running: the delay stays
}

TEST_F(CameraSupervisionTicks, FrameRateCommandTogglesAndStores) {
    EXPECT_TRUE(supervision->OverallFramesPerSecOFPS1Checked());  // CONFIG had it on
    supervision->OverallFramesPerSecOFPS1Click();
    EXPECT_FALSE(supervision->OverallFramesPerSecOFPS1Checked());
    EXPECT_FALSE(context.Config.ShowOfps());
    TickAfter(3s, 0);
    TickAfter(3s, 30);
    EXPECT_TRUE(labels.empty());  // off: the label keeps its last text
    supervision->OverallFramesPerSecOFPS1Click();
    EXPECT_TRUE(context.Config.ShowOfps());
    TickAfter(3s, 30);
    EXPECT_EQ(labels, std::vector<std::string>{"10FPS"});
}

TEST_F(CameraSupervisionTicks, IdleMeterStartsOnceAndStopsPromptly) {
    context.IdleMax = 0;
    supervision->StartIdleMeter();
    supervision->StartIdleMeter();
    EXPECT_TRUE(supervision->IdleMeterRunning());
    // An idle-class thread gets no processor while other tests keep every core busy: the
    // bounds are generous (the meter's own tests show that a stop skips its pauses).
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (context.IdleMax.load() == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GT(context.IdleMax.load(), 0);
    // Prompt in pauses, not seconds: the stop lets the meter begin at most the pause it was
    // about to begin, however long a loaded machine keeps an idle-class thread waiting.
    supervision->StopIdleMeter();
    EXPECT_LE(supervision->IdleMeterPausesAfterStop(), 1);
    EXPECT_FALSE(supervision->IdleMeterRunning());
    supervision->StartIdleMeter();  // the preferences dialog starts it again afterwards
    EXPECT_TRUE(supervision->IdleMeterRunning());
}

}  // namespace
