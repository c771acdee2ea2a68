#include "ui/liveview/zoomgeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace vdl::ui;

struct SizeCase {
    QSize picture;
    int mode;
    QSize box;
    std::optional<QSize> expected;
};

TEST(ZoomGeometry, TargetSizesForEveryMode) {
    const QSize box(808, 608);  // inner box 800 x 600, ratio 4:3
    const SizeCase cases[] = {
        {{641, 481}, 1, box, QSize(160, 120)},  // 25 %: W div 4
        {{641, 481}, 2, box, QSize(320, 240)},
        {{641, 481}, 3, box, QSize(480, 360)},  // (W div 4) * 3
        {{641, 481}, 4, box, QSize(641, 481)},
        {{641, 481}, 5, box, QSize(960, 720)},  // (W div 2) * 3
        {{641, 481}, 6, box, QSize(1282, 962)},
        {{641, 481}, 7, box, QSize(1923, 1443)},
        // Same ratio as the box: the inner box exactly, in fit (too big) and stretch.
        {{1600, 1200}, kZoomFit, box, QSize(800, 600)},
        {{1600, 1200}, kZoomStretch, box, QSize(800, 600)},
        // Wider than the box: full inner width, h = trunc(608 * 4/3 / (16/9)) - 8 = 448.
        {{1920, 1080}, kZoomStretch, box, QSize(800, 448)},
        // Taller than the box: w = trunc(808 * 1 / (4/3)) - 8 = 598.
        {{600, 600}, kZoomStretch, box, QSize(598, 600)},
        // Fit keeps a picture smaller in both directions; stretch enlarges it.
        {{320, 240}, kZoomFit, box, QSize(320, 240)},
        {{320, 240}, kZoomStretch, box, QSize(800, 600)},
        // Smaller in one direction only: fit shrinks like stretch.
        {{1000, 100}, kZoomFit, box, QSize(800, 73)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.picture.width() << "x" << c.picture.height() << " mode " << c.mode);
        EXPECT_EQ(ZoomTargetSize(c.picture, c.mode, c.box), c.expected);
    }
}

TEST(ZoomGeometry, NothingIsPaintedWithoutRoomOrArea) {
    const SizeCase cases[] = {
        // Boxes without an inside: the box ratio would divide by zero (or be negative).
        {{640, 480}, kZoomFit, {8, 8}, std::nullopt},
        {{640, 480}, kZoomStretch, {500, 8}, std::nullopt},
        {{640, 480}, kZoomStretch, {0, 0}, std::nullopt},
        {{640, 480}, kZoomFit, {5, 300}, std::nullopt},
        // A box with room but a result without area (h = trunc(12 * 1 / 100) - 8 < 0).
        {{6400, 64}, kZoomStretch, {12, 12}, std::nullopt},
        // Empty pictures and modes that are none.
        {{0, 480}, 4, {808, 608}, std::nullopt},
        {{640, 0}, kZoomFit, {808, 608}, std::nullopt},
        {{640, 480}, 0, {808, 608}, std::nullopt},
        {{640, 480}, 8, {808, 608}, std::nullopt},
        {{3, 3}, 1, {808, 608}, std::nullopt},  // 25 % of 3 pixels is none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "box " << c.box.width() << "x" << c.box.height() << " mode " << c.mode);
        EXPECT_EQ(ZoomTargetSize(c.picture, c.mode, c.box), c.expected);
    }
}

TEST(ZoomGeometry, ZoomButtonsStepAndLabel) {
    // in, out from each mode
    const struct {
        int mode, in, out;
    } steps[] = {{kZoomStretch, 5, 3},
                 {kZoomFit, 5, 3},
                 {1, 2, 3},
                 {2, 3, 1},
                 {4, 5, 3},
                 {6, 7, 5},
                 {7, 7, 6}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.mode);
        EXPECT_EQ(ZoomIn(s.mode), s.in);
        EXPECT_EQ(ZoomOut(s.mode), s.out);
    }
    EXPECT_EQ(ZoomLabel(1), " (25%)");
    EXPECT_EQ(ZoomLabel(5), " (150%) ");
    EXPECT_EQ(ZoomLabel(kZoomStretch), "(Venytä)");
    EXPECT_EQ(ZoomLabel(kZoomFit), "(Sovita)");
    EXPECT_FALSE(IsZoomMode(0));
    EXPECT_FALSE(IsZoomMode(-3));
}

TEST(ZoomGeometry, CentringAndBevels) {
    EXPECT_EQ(CentredOrigin({800, 600}, {400, 300}), QPoint(200, 150));
    EXPECT_EQ(CentredOrigin({800, 600}, {1600, 1200}), QPoint(0, 0));

    const BevelPlacement b = PlaceBevels({800, 600}, {400, 300});
    EXPECT_TRUE(b.visible);
    EXPECT_EQ(b.inner, QRect(196, 146, 408, 308));
    EXPECT_EQ(b.outer, QRect(190, 140, 420, 320));
    // 10 pixels of margin on the left is too little for the outer bevel.
    EXPECT_FALSE(PlaceBevels({420, 600}, {400, 300}).visible);
    EXPECT_TRUE(PlaceBevels({422, 600}, {400, 300}).visible);
    EXPECT_FALSE(PlaceBevels({800, 320}, {400, 300}).visible);
}

}  // namespace
