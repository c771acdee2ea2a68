#include "ui/liveview/framerules.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using vdl::ui::FrameSkipRules;
using vdl::ui::ThumbnailThrottle;

std::string Passes(FrameSkipRules& rules, int index, bool current, int skip, bool skip_current,
                   int frames) {
    std::string out;
    for (int i = 0; i < frames; ++i)
        out += rules.Pass(index, current, skip, skip_current) ? 'x' : '.';
    return out;
}

TEST(FrameSkipRules, EveryThirdFramePassesAtSkipCountTwo) {
    FrameSkipRules rules;
    EXPECT_EQ(Passes(rules, 1, false, 2, false, 9), "..x..x..x");
    // The current camera is skipped only with its own switch.
    EXPECT_EQ(Passes(rules, 0, true, 2, false, 4), "xxxx");
    EXPECT_EQ(Passes(rules, 0, true, 2, true, 6), "..x..x");
    // Skip count 0 shows every frame and leaves the counter alone.
    EXPECT_EQ(Passes(rules, 2, false, 0, true, 3), "xxx");
    EXPECT_EQ(rules.Counter(2), 0);
    // Counters are per camera.
    FrameSkipRules mixed;
    EXPECT_FALSE(mixed.Pass(4, false, 1, false));
    EXPECT_FALSE(mixed.Pass(5, false, 1, false));
    EXPECT_TRUE(mixed.Pass(4, false, 1, false));
    EXPECT_EQ(mixed.Counter(5), 1);
}

TEST(ThumbnailThrottle, AtMostOncePerSecondPerCamera) {
    ThumbnailThrottle throttle;
    const vdl::platform::Clock::MonoTime t0{};
    EXPECT_TRUE(throttle.Due(3, t0));
    EXPECT_FALSE(throttle.Due(3, t0 + 999ms));
    EXPECT_TRUE(throttle.Due(0, t0 + 999ms));  // another camera has its own time
    EXPECT_TRUE(throttle.Due(3, t0 + 1000ms));
    EXPECT_FALSE(throttle.Due(3, t0 + 1500ms));
    EXPECT_FALSE(throttle.Due(-1, t0));
}

}  // namespace
