// RTSP cameras (types 23 and 25) that break off or stall inside an access unit: a real
// GStreamer RTSP server replaying a clip, behind a proxy (peers/rtsp_cutter.py) that closes the
// interleaved RTSP connection, or holds it silent, after half of one unit's RTP packets, and
// may go on after the silence. Whatever the demuxer held of that unit is no frame: the hour
// file holds only units the camera sent whole, each byte for byte as ffmpeg gets it from the
// server, and ffmpeg decodes the file without an error.
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tests/rtspcutterkit.h"

namespace vdl::engine::testkit {
namespace {

class StreamsBrokenOffTest : public RtspCutterTest {};

// Closed inside the second key frame, then inside a P frame, then a whole session until the
// camera is stopped: each broken session keeps every unit before the one cut short.
TEST_F(StreamsBrokenOffTest, ACameraClosedInsideAKeyFrameOrAPFrameLeavesNoPartOfIt) {
    // Opening an RTSP session takes a while under the sanitizers.
    tstreamthread::WatchdogIntervalMs = 4000;
    ASSERT_NO_FATAL_FAILURE(StartCutter({"cutkey:1", "cut:20", "whole"}));
    ASSERT_TRUE(WaitUntil([&] { return CutterBrokeOff(1) && RecordsSoFar() >= 60; },
                          std::chrono::seconds(90)));
    const auto cuts = CutterBreakOffs();
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0].key, 1);
    EXPECT_EQ(cuts[1].key, 0);
    for (const BreakOff& b : cuts) {
        EXPECT_GE(b.sent, 1) << b.session;
        EXPECT_LT(b.sent, b.packets) << b.session;
    }
    const auto sessions = StopAndMatchSessions();
    ASSERT_EQ(sessions.size(), 3u);
    EXPECT_EQ(sessions[0], static_cast<std::size_t>(cuts[0].unit));
    EXPECT_EQ(sessions[1], static_cast<std::size_t>(cuts[1].unit));
    EXPECT_GE(sessions[2], 10u);
}

// Silent inside a P frame with the connection held: the read gives up after its time-out
// (shortened here; the watchdog waits longer) and the unit it held is dropped.
TEST_F(StreamsBrokenOffTest, ACameraStalledInsideAUnitLeavesNoPartOfItAtTheReadTimeOut) {
    trtspgetter::ReadTimeoutMs = 1500;
    tstreamthread::WatchdogIntervalMs = 30000;
    ASSERT_NO_FATAL_FAILURE(StartCutter({"stall:8"}));
    ASSERT_TRUE(WaitUntil([&] { return CutterBrokeOff(0); }, std::chrono::seconds(60)));
    // The decoder's read time-out is the one failure of the run in the error log.
    ASSERT_TRUE(WaitUntil([&] { return ErrorLogText().find("read: ") != std::string::npos; },
                          std::chrono::seconds(25)))
        << ErrorLogText();
    ASSERT_EQ(CutterBreakOffs().size(), 1u);
    const BreakOff stall = CutterBreakOffs()[0];
    EXPECT_GE(stall.sent, 1);
    EXPECT_LT(stall.sent, stall.packets);
    const auto sessions = StopAndMatchSessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0], static_cast<std::size_t>(stall.unit));
}

// The camera of the report: 640x480 at 10 frames a second, a key frame every 20, silent for
// 15 s inside a P frame (or after a key frame) with its connection held open. The read time-out
// (10 s) passes inside the silence; the watchdog (25 s) does not.
// Each case runs on a type-23 and a type-25 camera.
class StreamsStalledTest : public StreamsBrokenOffTest, public ::testing::WithParamInterface<int> {
  protected:
    int Type() const { return GetParam(); }
    Clip TheClip() const override { return {"testsrc2=size=640x480:rate=10", 600, 20}; }
    std::size_t UnitsSent() const override { return 300; }

    void SetUp() override {
        StreamsBrokenOffTest::SetUp();
        tstreamthread::WatchdogIntervalMs = 25000;
    }

    // The one break-off of the session, inside a P frame, after its first half.
    BreakOff TheStall() {
        const auto cuts = CutterBreakOffs();
        EXPECT_EQ(cuts.size(), 1u);
        if (cuts.empty()) return {};
        EXPECT_EQ(cuts[0].key, 0);
        EXPECT_GE(cuts[0].sent, 1);
        EXPECT_LT(cuts[0].sent, cuts[0].packets);
        return cuts[0];
    }
};

// The rest of the unit comes after the silence: the unit is recorded whole, once, and nothing
// is lost.
TEST_P(StreamsStalledTest, TheRestOfTheUnitComesAfterTheSilence) {
    ASSERT_NO_FATAL_FAILURE(StartCutter({"pause:8:15:rest"}, Type()));
    ASSERT_TRUE(WaitUntil([&] { return CutterResumed(0) && RecordsSoFar() >= 60; },
                          std::chrono::seconds(90)));
    const BreakOff stall = TheStall();
    const auto units = StopAndFindUnits();
    ASSERT_GE(units.size(), 60u);
    EXPECT_EQ(units, UnitsUpTo(units.size()));
    EXPECT_GT(units.size(), static_cast<std::size_t>(stall.unit));
}

// The camera goes on with the next unit after the silence: the one it left unfinished is not
// recorded; every other one is.
TEST_P(StreamsStalledTest, TheNextUnitComesAfterTheSilence) {
    ASSERT_NO_FATAL_FAILURE(StartCutter({"pause:8:15:next"}, Type()));
    ASSERT_TRUE(WaitUntil([&] { return CutterResumed(0) && RecordsSoFar() >= 60; },
                          std::chrono::seconds(90)));
    const BreakOff stall = TheStall();
    const auto units = StopAndFindUnits();
    ASSERT_GE(units.size(), 60u);
    EXPECT_EQ(units, UnitsUpTo(units.size() + 1, static_cast<std::size_t>(stall.unit)));
}

// The camera is stopped 12 s into the silence: the recording ends with the unit before.
TEST_P(StreamsStalledTest, TheCameraIsStoppedDuringTheSilence) {
    ASSERT_NO_FATAL_FAILURE(StartCutter({"stall:8"}, Type()));
    ASSERT_TRUE(WaitUntil([&] { return CutterBrokeOff(0); }, std::chrono::seconds(60)));
    std::this_thread::sleep_for(std::chrono::seconds(12));
    const BreakOff stall = TheStall();
    EXPECT_EQ(StopAndFindUnits(), UnitsUpTo(static_cast<std::size_t>(stall.unit)));
}

// A key frame that came whole before the silence is recorded, and so is what follows.
TEST_P(StreamsStalledTest, AKeyFrameBeforeTheSilenceIsKept) {
    ASSERT_NO_FATAL_FAILURE(StartCutter({"quietkey:1:15"}, Type()));
    ASSERT_TRUE(WaitUntil([&] { return CutterResumed(0) && RecordsSoFar() >= 60; },
                          std::chrono::seconds(90)));
    EXPECT_TRUE(CutterBreakOffs().empty());
    const auto units = StopAndFindUnits();
    ASSERT_GE(units.size(), 60u);
    EXPECT_EQ(units, UnitsUpTo(units.size()));
}

INSTANTIATE_TEST_SUITE_P(Camera, StreamsStalledTest, ::testing::Values(23, 25),
                         [](const ::testing::TestParamInfo<int>& type) {
                             return "Type" + std::to_string(type.param);
                         });

}  // namespace
}  // namespace vdl::engine::testkit
