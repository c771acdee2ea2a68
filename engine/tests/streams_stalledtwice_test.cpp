// RTSP cameras (types 23 and 25) whose connection falls silent twice in a row for 12 s, held
// open, at chosen points around one P frame (peers/rtsp_cutter.py, "twice"): each silence
// passes the read time-out (10 s) but not the watchdog (25 s). At each time-out the demuxer
// gives out what its parser held, the second time from the parser it made after the first.
// Whatever the state the first time-out left, the hour file holds only units the camera sent
// whole, byte for byte as ffmpeg gets them from the server, and ffmpeg decodes it without an
// error.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tests/rtspcutterkit.h"

namespace vdl::engine::testkit {
namespace {

// A camera of the report: its connection type and the clip its server replays.
struct StalledCamera {
    const char* name;
    int type;
    Clip clip;
};

// 640x480 with CAVLC (x264's ultrafast), and 1080p with CABAC, both at 10 frames a second with
// a key frame every 20.
const Clip kVga{"testsrc2=size=640x480:rate=10", 450, 20, {}};
const Clip kFullHdCabac{"testsrc2=size=1920x1080:rate=10", 450, 20, "cabac=1"};

class StreamsStalledTwiceTest : public RtspCutterTest,
                                public ::testing::WithParamInterface<StalledCamera> {
  protected:
    Clip TheClip() const override { return GetParam().clip; }
    // The two silences hold the camera's session 24 s behind the server's live one.
    std::size_t UnitsSent() const override { return 400; }

    void SetUp() override {
        RtspCutterTest::SetUp();
        tstreamthread::WatchdogIntervalMs = 25000;
    }

    // Runs the camera through the plan's two silences inside one P frame, until it records
    // again after the second: the two break-offs (in the order they came) and the units
    // recorded.
    void StallTwice(const std::string& plan, std::vector<BreakOff>& cuts,
                    std::vector<std::size_t>& units) {
        ASSERT_NO_FATAL_FAILURE(StartCutter({plan}, GetParam().type));
        ASSERT_TRUE(WaitUntil([&] { return CutterResumed(0, 2) && RecordsSoFar() >= 60; },
                              std::chrono::seconds(120)));
        cuts = CutterBreakOffs();
        ASSERT_EQ(cuts.size(), 2u);
        for (const BreakOff& b : cuts) {
            EXPECT_EQ(b.unit, cuts[0].unit);
            EXPECT_EQ(b.key, 0);
        }
        EXPECT_LT(cuts[0].sent, cuts[1].sent);
        EXPECT_LT(cuts[1].sent, cuts[1].packets);
        units = StopAndFindUnits();
        ASSERT_GE(units.size(), 60u);
    }
};

// A whole P frame, a silence, half the next P frame, a silence, then the frame after it: the
// first is recorded (its time-out gave it out whole), the half is not, and the frame after it
// is, whole.
TEST_P(StreamsStalledTwiceTest, AWholeFrameThenHalfTheNextThenTheFrameAfterIt) {
    std::vector<BreakOff> cuts;
    std::vector<std::size_t> units;
    ASSERT_NO_FATAL_FAILURE(StallTwice("twice:8:12:0:half:next", cuts, units));
    EXPECT_EQ(cuts[0].sent, 0);
    EXPECT_EQ(units, UnitsUpTo(units.size() + 1, static_cast<std::size_t>(cuts[0].unit)));
}

// The same, but the rest of the half frame comes after the second silence: every unit is
// recorded whole, once.
TEST_P(StreamsStalledTwiceTest, AWholeFrameThenHalfTheNextThenItsRest) {
    std::vector<BreakOff> cuts;
    std::vector<std::size_t> units;
    ASSERT_NO_FATAL_FAILURE(StallTwice("twice:8:12:0:half:rest", cuts, units));
    EXPECT_EQ(cuts[0].sent, 0);
    EXPECT_EQ(units, UnitsUpTo(units.size()));
}

// Half a P frame, a silence, two more of its packets, a silence, then its rest: the frame is
// recorded whole, once, from its three pieces, and so is the frame after it.
TEST_P(StreamsStalledTwiceTest, HalfAFrameThenTwoPacketsMoreThenItsRest) {
    std::vector<BreakOff> cuts;
    std::vector<std::size_t> units;
    ASSERT_NO_FATAL_FAILURE(StallTwice("twice:8:12:half:half+2:rest", cuts, units));
    EXPECT_GE(cuts[0].sent, 1);
    EXPECT_EQ(cuts[1].sent, cuts[0].sent + 2);
    EXPECT_EQ(units, UnitsUpTo(units.size()));
}

INSTANTIATE_TEST_SUITE_P(Camera, StreamsStalledTwiceTest,
                         ::testing::Values(StalledCamera{"Type23", 23, kVga},
                                           StalledCamera{"Type25", 25, kVga},
                                           StalledCamera{"Type23FullHdCabac", 23, kFullHdCabac},
                                           StalledCamera{"Type25FullHdCabac", 25, kFullHdCabac}),
                         [](const ::testing::TestParamInfo<StalledCamera>& camera) {
                             return std::string(camera.param.name);
                         });

}  // namespace
}  // namespace vdl::engine::testkit
