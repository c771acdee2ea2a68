/*
 * Checks the 328-byte disk settings record by its default image and by what setters leave alone.
 * Both expected images are written out in full, so the second also shows that the surrounding
 * defaults outlive a change.
 */
#include "engine/settings/tdiskmanrec.h"

#include <gtest/gtest.h>

#include "testing/golden.h"

namespace {

using vdl::engine::tdiskmanrec;
using vdl::testing::F64Patch;
using vdl::testing::I32Patch;
using vdl::testing::ImageOf;
using vdl::testing::TextPatch;

TEST(tdiskmanrec, DefaultImage) {
    const auto want = ImageOf(328, {TextPatch(1, "."),
                                    I32Patch(260, 160),
                                    {264, {1, 0, 1}},
                                    I32Patch(268, 120),
                                    F64Patch(272, 0.03),
                                    {280, {1}},
                                    TextPatch(282, "Arial"),
                                    {323, {254, 1}}});
    EXPECT_BYTES_EQ(tdiskmanrec::Defaults().bytes, want);
}

// Starts from the defaults, so the neighbours hold non-zero values that a too wide write would
// damage. Three places differ from the default image: 160 becomes 320 at 260, 120 becomes 240 at
// 268, and the tray icon byte at 324 goes to 0 while the 254 just before it stays.
TEST(tdiskmanrec, FieldsKeepTheOldBytesAroundThem) {
    auto r = tdiskmanrec::Defaults();
    r.SetThumbWidth(320);
    r.SetThumbHeight(240);
    r.SetTrayIcon(false);
    const auto want = ImageOf(328, {TextPatch(1, "."),
                                    I32Patch(260, 320),
                                    {264, {1, 0, 1}},
                                    I32Patch(268, 240),
                                    F64Patch(272, 0.03),
                                    {280, {1}},
                                    TextPatch(282, "Arial"),
                                    {323, {254, 0}}});
    EXPECT_BYTES_EQ(r.bytes, want);
    EXPECT_EQ(r.ThumbWidth(), 320);
    EXPECT_FALSE(r.TrayIcon());
}

}  // namespace
