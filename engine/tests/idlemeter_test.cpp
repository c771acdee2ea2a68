#include "engine/supervision/idlemeter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <thread>

namespace {

using namespace std::chrono_literals;
using vdl::engine::IdleMeterThread;

// Waits on the gtest (main) thread for a condition a worker makes true. The bound is generous:
// an idle-class thread gets no processor at all while other tests keep every core busy.
bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds bound = 60s) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(IdleMeterThread, MeasuresAtIdlePriorityAndStopsPromptly) {
    std::atomic<std::int32_t> count{0};
    std::atomic<std::int32_t> max{0};
    IdleMeterThread meter(count, max);
    EXPECT_EQ(meter.Priority(), vdl::platform::ThreadPriority::kIdle);
    meter.Resume();
    ASSERT_TRUE(WaitUntil([&] { return max.load() > 0; }));
    EXPECT_GT(count.load(), 0);
    EXPECT_GE(max.load(), count.load());

    // Now in its 3 s of pauses: a terminate must not wait them out. Counted in pauses, not in
    // seconds: on a loaded machine an idle-class thread waits long for its turn, promptly or not.
    ASSERT_TRUE(WaitUntil([&] { return meter.PausesBegun() > 0; }));
    meter.Terminate();
    const int begun = meter.PausesBegun();
    meter.WaitFor();
    EXPECT_LE(meter.PausesBegun() - begun, 1);
    EXPECT_TRUE(meter.Finished());
}

TEST(IdleMeterThread, NeverLowersTheGreatestCount) {
    constexpr std::int32_t kHuge = std::numeric_limits<std::int32_t>::max();
    std::atomic<std::int32_t> count{0};
    std::atomic<std::int32_t> max{kHuge};
    IdleMeterThread meter(count, max);
    meter.Resume();
    ASSERT_TRUE(WaitUntil([&] { return count.load() > 0; }));
    EXPECT_EQ(max.load(), kHuge);
}

}  // namespace
