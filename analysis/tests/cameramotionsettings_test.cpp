/*
 * Pins the values CameraMotionSettings derives from a settings record, and what becomes of the
 * bitmaps handed to it. The first test runs a table of ordinary, default and extreme numbers
 * through the With helper; the second builds settings directly to check the dark limit and the
 * bitmaps.
 */
#include "analysis/cameramotionsettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace vdl::analysis {
namespace {

// Passes no bitmaps and leaves out the brightness argument, so only the three numbers vary.
CameraMotionSettings With(std::int32_t cell, std::int32_t threshold, std::int32_t sensitivity) {
    tmotionsettingsrec rec;
    rec.SetCellSize(cell);
    rec.SetThreshold(threshold);
    rec.SetSensitivity(sensitivity);
    return CameraMotionSettings(rec, false, nullptr, nullptr);
}

TEST(CameraMotionSettingsTest, DerivedValues) {
    struct Case {
        std::int32_t cell, threshold, sensitivity;
        std::int64_t side, file_side, motion_score;
        double ratio;
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // In the first row, threshold 5 gives a motion score of 4 * 5 = 20 and sensitivity 17 a ratio
    // of 9 * 0.04 + 1 = 1.36. Cell 25 widens only the file side to 9999, while cell 100 widens
    // only the live side. The last row needs 64-bit results, since four times the 32-bit maximum
    // is 8589934588.
    const Case cases[] = {
        {2, 5, 17, 2, 8, 20, (26 - 17) * 0.04 + 1},
        {1, 1, 1, 1, 4, 4, 2.0},
        {25, 25, 25, 25, 9999, 100, (26 - 25) * 0.04 + 1},       // 4 x 25 = 100: the whole picture
        {100, 5, 17, 9999, 400, 20, (26 - 17) * 0.04 + 1},       // 100: the whole picture
        {0, 0, 0, 2, 8, 20, (26 - 17) * 0.04 + 1},               // 0 is the default
        {-5, -1, -9, 2, 8, 20, (26 - 17) * 0.04 + 1},            // and so is any damage below it
        {kMax, kMax, kMax, kMax, 4LL * kMax, 4LL * kMax, 1.04},  // no overflow; 25 at most
    };
    for (const Case& c : cases) {
        const CameraMotionSettings s = With(c.cell, c.threshold, c.sensitivity);
        EXPECT_EQ(s.CellSide(), c.side) << c.cell;
        EXPECT_EQ(s.FileCellSide(), c.file_side) << c.cell;
        EXPECT_EQ(s.MotionScore(), c.motion_score) << c.threshold;
        EXPECT_DOUBLE_EQ(s.ChangeRatio(), c.ratio) << c.sensitivity;
        EXPECT_EQ(s.Values().CellSize(), c.cell);  // the stored values stay as given
    }
    EXPECT_DOUBLE_EQ(With(1, 1, 17).ChangeRatio(), 1.36);
    EXPECT_DOUBLE_EQ(With(1, 1, 25).ChangeRatio(), 1.04);
}

TEST(CameraMotionSettingsTest, DarkLimitAndBitmaps) {
    const CameraMotionSettings def;
    EXPECT_EQ(def.CellSide(), 2);
    EXPECT_DOUBLE_EQ(def.DarkLimit(), 18);
    EXPECT_EQ(def.Mask(), nullptr);
    EXPECT_EQ(def.Tripwire(), nullptr);

    // The mask starts in a 32-bit format so that a conversion has to happen, and in red so that
    // swapped channels would show up as blue.
    auto mask = std::make_shared<QImage>(4, 4, QImage::Format_RGB32);
    mask->fill(QColor(255, 0, 0));
    const CameraMotionSettings s(tmotionsettingsrec::Defaults(), true, mask,
                                 std::make_shared<const QImage>(), 255);
    // 765 is 3 * 255, the brightness given above.
    EXPECT_DOUBLE_EQ(s.DarkLimit(), 765);
    ASSERT_NE(s.Mask(), nullptr);
    EXPECT_EQ(s.Mask()->format(), QImage::Format_BGR888);  // converted once, here
    EXPECT_EQ(s.Mask()->pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(s.Tripwire(), nullptr);  // a null picture is no bitmap
    // Brightness 0 gives the default limit of 18, not 3 * 0.
    EXPECT_DOUBLE_EQ(
        CameraMotionSettings(tmotionsettingsrec::Defaults(), false, nullptr, nullptr, 0)
            .DarkLimit(),
        18);
}

}  // namespace
}  // namespace vdl::analysis
