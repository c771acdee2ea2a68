#include "engine/supervision/pacing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

using vdl::engine::AutoTuneInput;
using vdl::engine::AutoTuneResult;
using vdl::engine::AutoTuneStep;
using vdl::engine::FormatGeneral;
using vdl::engine::OfpsText;
using vdl::engine::PacingWait;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(PacingWait, FollowsAutoTuneAndNeverWrapsOrGoesNegative) {
    struct Case {
        bool off;
        std::int32_t delay, frame_pause, extra;
        std::int64_t want;
    };
    const Case cases[] = {
        {false, 0, 0, 0, 0},         {false, 200, 50, 0, 200},  // the shared delay is the floor
        {false, 200, 150, 100, 250},  // the camera's own pause plus the extra pause wins
        {false, 30, -100, 0, 30},     // a negative frame pause
        {false, 0, -100, 0, 0},       // never a negative wait
        {true, 200, 50, 0, 50},       // auto-tune off: the shared delay is not read
        {true, 200, 0, 0, 0},         // off and no pauses: no wait at all
        {true, 200, -50, 20, 0},     {true, 0, kMax, kMax, kMax},  // would wrap in 32 bits
        {false, 0, kMax, 1, kMax},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PacingWait(c.off, c.delay, c.frame_pause, c.extra).count(), c.want)
            << "off " << c.off << " delay " << c.delay << " pause " << c.frame_pause << " extra "
            << c.extra;
    }
}

// A later tick with auto-tune on, a camera running and an idle measurement of 50 %.
AutoTuneInput Tick(double elapsed, std::int32_t delay = 100) {
    AutoTuneInput in;
    in.elapsed_seconds = elapsed;
    in.frame_count = 0;
    in.idle_count = 50;
    in.idle_max = 100;
    in.idle_target = 50;
    in.running_count = 1;
    in.pacing_delay = delay;
    return in;
}

TEST(AutoTuneStep, FirstTickSetsTheDelayTo200AndShowsNoRate) {
    for (const bool off : {false, true}) {
        AutoTuneInput in;
        in.first_tick = true;
        in.auto_tune_off = off;
        in.show_ofps = true;
        in.frame_count = 90;
        in.pacing_delay = 37;
        const AutoTuneResult out = AutoTuneStep(in);
        EXPECT_EQ(out.pacing_delay, 200);
        EXPECT_TRUE(out.stamp);
        EXPECT_FALSE(out.measured);  // the frames stay counted for the next tick
        EXPECT_FALSE(out.label);
        EXPECT_FALSE(out.store_target);
    }
}

TEST(AutoTuneStep, LateTicksAdd15MsPerSecondWithin10To200) {
    struct Case {
        double elapsed;
        std::int32_t want;  // from 100 with no idle shortfall
    };
    const Case cases[] = {
        {3.0, 100},  {3.05, 100},  // on time
        {3.5, 152},                // 52.5 rounds to the even 52
        {4.5, 168},                // 67.5 rounds to the even 68
        {10, 250},   {20, 300},    // 150; 300 capped at 200
        {3600, 300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AutoTuneStep(Tick(c.elapsed)).pacing_delay, c.want) << c.elapsed;
    }
}

TEST(AutoTuneStep, IdleShortfallMovesTheDelayWithin10To500) {
    struct Case {
        std::int32_t idle_count, idle_max, delay, want;
    };
    const Case cases[] = {
        {80, 100, 100, 70},   // more idle than the target of 50: shrink by 30
        {20, 100, 100, 130},  // less idle: grow by 30
        {1, 8, 100, 138},     // 12.5 %: a shortfall of 37.5 rounds to the even 38
        {3, 8, 100, 112},     // 37.5 %: 12.5 rounds to the even 12
        {80, 100, 20, 10},    // below 10 is raised to 10
        {20, 100, 469, 499}, {20, 100, 470, 500},   // reaching 500 is held at 500
        {20, 100, 480, 500}, {20, 100, kMax, 500},  // raised by commands beyond reason: no overflow
        {150, 100, 100, 10},  // a count read before its new maximum: over 100 % idle
    };
    for (const auto& c : cases) {
        AutoTuneInput in = Tick(3.0, c.delay);
        in.idle_count = c.idle_count;
        in.idle_max = c.idle_max;
        EXPECT_EQ(AutoTuneStep(in).pacing_delay, c.want)
            << c.idle_count << "/" << c.idle_max << " from " << c.delay;
    }
}

TEST(AutoTuneStep, DelayConvergesToTheBoundsTickByTick) {
    AutoTuneInput in = Tick(3.0, 200);
    in.idle_count = 80;
    std::int32_t delay = 200;
    const std::int32_t falling[] = {170, 140, 110, 80, 50, 20, 10, 10};
    for (const auto want : falling) {
        in.pacing_delay = delay;
        delay = AutoTuneStep(in).pacing_delay;
        EXPECT_EQ(delay, want);
    }
    in.idle_count = 20;
    for (int i = 0; i < 20; ++i) {
        in.pacing_delay = delay;
        delay = AutoTuneStep(in).pacing_delay;
    }
    EXPECT_EQ(delay, 500);
}

TEST(AutoTuneStep, IdleTargetOutside40To90IsStoredAs44) {
    struct Case {
        std::uint8_t stored;
        std::optional<std::uint8_t> repaired;
        std::int32_t want;  // from 100 with 44 % idle measured
    };
    const Case cases[] = {
        {30, 44, 100},           {95, 44, 100},           {0, 44, 100},
        {39, 44, 100},           {91, 44, 100},           {40, std::nullopt, 96},
        {90, std::nullopt, 146}, {44, std::nullopt, 100},
    };
    for (const auto& c : cases) {
        AutoTuneInput in = Tick(3.0);
        in.idle_count = 44;
        in.idle_target = c.stored;
        const AutoTuneResult out = AutoTuneStep(in);
        EXPECT_EQ(out.store_target, c.repaired) << int{c.stored};
        EXPECT_EQ(out.pacing_delay, c.want) << int{c.stored};
    }
}

// The cases that end the tick early, and what each still does.
TEST(AutoTuneStep, EarlyEnds) {
    struct Case {
        const char* name;
        void (*setup)(AutoTuneInput&);
        bool measured, stamp, label, store_target;
    };
    const Case cases[] = {
        {"auto-tune off", [](AutoTuneInput& in) { in.auto_tune_off = true; }, true, true, true,
         false},
        {"no camera running", [](AutoTuneInput& in) { in.running_count = 0; }, true, true, true,
         true},
        {"no idle measurement yet", [](AutoTuneInput& in) { in.idle_max = 0; }, true, true, true,
         false},
        {"no time elapsed", [](AutoTuneInput& in) { in.elapsed_seconds = 0; }, false, false, false,
         false},
        {"time ran backwards", [](AutoTuneInput& in) { in.elapsed_seconds = -2; }, false, false,
         false, false},
    };
    for (const auto& c : cases) {
        AutoTuneInput in = Tick(10);  // late, so any change of the delay would show
        in.idle_count = 10;
        in.idle_target = 30;
        in.show_ofps = true;
        in.frame_count = 30;
        c.setup(in);
        const AutoTuneResult out = AutoTuneStep(in);
        EXPECT_EQ(out.pacing_delay, 100) << c.name;
        EXPECT_EQ(out.measured, c.measured) << c.name;
        EXPECT_EQ(out.stamp, c.stamp) << c.name;
        EXPECT_EQ(out.label.has_value(), c.label) << c.name;
        EXPECT_EQ(out.store_target.has_value(), c.store_target) << c.name;
    }
}

TEST(AutoTuneStep, LabelShowsTheRateOnlyWhenTheDisplayIsOn) {
    struct Case {
        std::int32_t frames;
        double elapsed;
        const char* want;
    };
    const Case cases[] = {
        {150, 3.0, "50FPS"}, {37, 3.0, "12,3FPS"},     {2, 3.0, "0,667FPS"},
        {0, 3.0, "0FPS"},    {3702, 3.0, "1,23E3FPS"},
    };
    for (const auto& c : cases) {
        AutoTuneInput in = Tick(c.elapsed);
        in.frame_count = c.frames;
        in.show_ofps = true;
        EXPECT_EQ(AutoTuneStep(in).label, std::optional<std::string>(c.want)) << c.frames;
        in.show_ofps = false;
        EXPECT_FALSE(AutoTuneStep(in).label) << c.frames;
    }
}

TEST(FormatGeneral, ThreeSignificantDigitsWithDecimalComma) {
    struct Case {
        double value;
        const char* want;
    };
    const Case cases[] = {
        {50, "50"},
        {100, "100"},
        {12.3333, "12,3"},
        {0.66667, "0,667"},
        {0, "0"},
        {-2.5, "-2,5"},
        {1.125, "1,13"},  // halves away from zero on the decimal digits
        {999.4, "999"},
        {999.7, "1E3"},  // rounds up to four integer digits: scientific
        {1234, "1,23E3"},
        {12000, "1,2E4"},
        {1e20, "1E20"},
        {0.0001234, "0,000123"},
        {0.00001234, "1,23E-5"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatGeneral(c.value, 3), c.want) << c.value;
    EXPECT_EQ(OfpsText(50), "50FPS");
}

}  // namespace
