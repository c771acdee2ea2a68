/*
 * Fixes the 608-byte program settings record: the image of its defaults, the place of its fields,
 * and the range rule of the CPU target. The first two compare whole images, so a stray write
 * anywhere in the record fails them. The last works on a single byte and goes through both the
 * getter and the setter, which must apply the same rule.
 */
#include "engine/settings/tconfigrec.h"

#include <gtest/gtest.h>

#include "testing/golden.h"

namespace {

using vdl::engine::tconfigrec;
using vdl::testing::I32Patch;
using vdl::testing::ImageOf;
using vdl::testing::TextPatch;
using vdl::testing::U16Patch;

// The defaults are not a zeroed record, and some non-zero bytes here are not touched by the
// setters in the next test. Byte 315 stays 0, which the CPU target getter reads as 44.
TEST(tconfigrec, DefaultImage) {
    const auto want = ImageOf(608, {I32Patch(4, 222),
                                    {265, {1, 1, 'N'}},
                                    I32Patch(268, 8080),
                                    TextPatch(272, "MS Sans Serif"),
                                    {309, {128}},
                                    U16Patch(312, 1),
                                    I32Patch(592, 640),
                                    I32Patch(596, 480)});
    EXPECT_BYTES_EQ(tconfigrec::Defaults().bytes, want);
}

TEST(tconfigrec, FieldsSitAtTheirOffsets) {
    // Starts from zeros rather than Defaults(), so each patch below comes from a setter call and
    // no default can stand in for it.
    tconfigrec r;
    r.SetNoVersionCheck(true);
    r.SetThumbnailPanelWidth(300);
    r.SetArchiveBeforeDelete(true);
    r.SetProxyServer("välityspalvelin");
    r.SetUseProxy(true);
    r.SetMonoThumbnails('Y');
    r.SetProxyPort(3128);
    r.SetNoAutoTune(1);
    r.SetCpuTarget(60);
    r.SetNoCameraHints(true);
    r.SetGlobalFramePause(60000);
    r.SetShowOfps(true);
    r.SetWindowWidth(1024);
    r.SetWindowHeight(768);
    const auto want = ImageOf(608, {{0, {1}},
                                    I32Patch(4, 300),
                                    {8, {1}},
                                    TextPatch(9, "v\xE4lityspalvelin"),
                                    {266, {1, 'Y'}},
                                    I32Patch(268, 3128),
                                    U16Patch(312, 1),
                                    {315, {60}},
                                    I32Patch(316, 1),
                                    I32Patch(328, 60000),
                                    I32Patch(332, 1),
                                    I32Patch(592, 1024),
                                    I32Patch(596, 768)});
    EXPECT_BYTES_EQ(r.bytes, want);
    EXPECT_EQ(r.ProxyServer(), "välityspalvelin");
}

TEST(tconfigrec, CpuTargetOutsideItsRangeIsTakenAndStoredAs44) {
    struct Case {
        int stored;
        int taken;
    };
    // The values sit on both sides of each limit: 40 to 90 pass unchanged, while 39 and 91 become
    // 44. An outside value is replaced, not moved to the nearest limit.
    const Case cases[] = {{0, 44},  {39, 44}, {40, 40}, {65, 65},
                          {90, 90}, {91, 44}, {95, 44}, {255, 44}};
    for (const auto& c : cases) {
        tconfigrec r;
        // Writing the byte directly puts an outside value in the record, which the setter would
        // not let through; this tests the getter's own check.
        r.bytes[315] = static_cast<std::uint8_t>(c.stored);
        EXPECT_EQ(r.CpuTarget(), c.taken) << c.stored;
        r.SetCpuTarget(static_cast<std::uint8_t>(c.stored));
        EXPECT_EQ(r.bytes[315], c.taken) << c.stored;
    }
}

}  // namespace
