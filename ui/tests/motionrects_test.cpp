#include "ui/liveview/motionrects.h"

#include <gtest/gtest.h>

namespace {

using vdl::analysis::BlockMap;
using vdl::ui::MotionRectangles;

TEST(MotionRectangles, ChangedCellsAreFramedAtTheShownScale) {
    BlockMap map;
    map.Set(0, 0);
    map.Set(3, 2);
    // 640 x 480 with blocks of 40: 16 x 12 cells; shown at half size, frames of 20.
    const auto rects = MotionRectangles(map, 40, {640, 480}, {320, 240}, false);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], QRect(0, 0, 20, 20));
    EXPECT_EQ(rects[1], QRect(60, 40, 20, 20));
}

TEST(MotionRectangles, TurnedPictureFramesTheMirroredCell) {
    BlockMap map;
    map.Set(0, 0);  // top left of the camera's own frame
    map.Set(3, 2);
    const auto rects = MotionRectangles(map, 40, {640, 480}, {640, 480}, true);
    ASSERT_EQ(rects.size(), 2u);
    // Turned by 180 degrees the top-left cell is shown bottom right (column 15, row 11).
    EXPECT_EQ(rects[0], QRect(480, 360, 40, 40));  // from (3, 2): column 12, row 9
    EXPECT_EQ(rects[1], QRect(600, 440, 40, 40));
}

TEST(MotionRectangles, CellsBeyondTheMapAreNeverRead) {
    BlockMap map;
    map.Set(BlockMap::kColumns - 1, BlockMap::kRows - 1);
    map.Set(1, 0);
    // A 4-pixel block on a 2560 x 1440 picture gives 640 x 360 cells, far beyond the map's
    // 321 x 241; row 241 of column 0 must not read column 1's first byte.
    const auto rects = MotionRectangles(map, 4, {2560, 1440}, {2560, 1440}, false);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], QRect(4, 0, 4, 4));
    EXPECT_EQ(rects[1], QRect(320 * 4, 240 * 4, 4, 4));
    // Turned, the same large grid reads mirrored indexes outside the map: still only mapped
    // cells, and nothing else.
    const auto turned = MotionRectangles(map, 4, {2560, 1440}, {2560, 1440}, true);
    EXPECT_EQ(turned.size(), 2u);
}

TEST(MotionRectangles, NoBlockSizeOrPictureFramesNothing) {
    BlockMap map;
    map.Set(0, 0);
    EXPECT_TRUE(MotionRectangles(map, 0, {640, 480}, {640, 480}, false).empty());
    EXPECT_TRUE(MotionRectangles(map, -8, {640, 480}, {640, 480}, false).empty());
    EXPECT_TRUE(MotionRectangles(map, 8, {0, 0}, {640, 480}, false).empty());
    // A block larger than the picture: no whole cell.
    EXPECT_TRUE(MotionRectangles(map, 1000, {640, 480}, {640, 480}, false).empty());
}

}  // namespace
