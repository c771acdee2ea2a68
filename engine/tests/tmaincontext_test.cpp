#include "engine/settings/tmaincontext.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using vdl::analysis::tmotionsettingsrec;
using vdl::engine::tmaincontext;

// Camera threads read the motion settings while the main window replaces them: each reader
// must see one whole record, never a mix of the old and the new.
TEST(tmaincontext, MotionSettingsSnapshotsAreSwappedWhole) {
    tmaincontext ctx;
    // Every value the readers may see has cell size == threshold, the first one included
    // (the defaults differ, and a reader may run before the first swap).
    tmotionsettingsrec first;
    first.SetCellSize(0);
    first.SetThreshold(0);
    ctx.MotionSettings.Set(first);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                const auto s = ctx.MotionSettings.Get();
                if (s->CellSize() != s->Threshold()) ++torn;
            }
        });
    }
    for (int v = 1; v < 2000; ++v) {
        tmotionsettingsrec r;
        r.SetCellSize(v);
        r.SetThreshold(v);
        ctx.MotionSettings.Set(r);
    }
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST(tmaincontext, StartsWithTheDefaultRecords) {
    tmaincontext ctx;
    EXPECT_EQ(ctx.Config.ProxyPort(), 8080);
    EXPECT_EQ(ctx.MotionSettings.Get()->CellSize(), 2);
    EXPECT_EQ(ctx.PacingDelay.load(), 0);
}

}  // namespace
