#include "analysis/cellcomparison.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "analysis/tests/motiontestpictures.h"

namespace vdl::analysis {
namespace {

using testpics::Bright;
using testpics::Paint;

CellParams Params(std::int64_t side) {
    CellParams p;
    p.cell_side = side;
    p.ratio = 1.36;
    p.dark_limit = 18;
    p.motion_score = 20;
    return p;
}

std::vector<std::pair<int, int>> MappedCells(const BlockMap& map) {
    std::vector<std::pair<int, int>> cells;
    for (int c = 0; c < BlockMap::kColumns; ++c)
        for (int r = 0; r < BlockMap::kRows; ++r)
            if (map.At(c, r)) cells.emplace_back(c, r);
    return cells;
}

int MappedCount(const BlockMap& map) {
    return std::accumulate(map.Bytes().begin(), map.Bytes().end(), 0);
}

// The grid: columns 0..W div b and rows 0..H div b, the last ones cut at the picture's edge
// and ignored when empty. Changing a known set of cells shows both the cell count (through the
// score) and the cell geometry (through the map).
TEST(CellComparisonTest, GridOfExactMultipleIgnoresTheEmptyLastColumnAndRow) {
    const QImage a = Bright(160, 120, 50);
    QImage b = a;
    Paint(b, 0, 0, 24, 8, 200, 0, 0);  // 12 x 4 cells of 2 x 2
    BlockMap map;
    // 48 of 80 x 60 cells: sqrt(48 * 100000 div 4800) = sqrt(1000) -> 32 (81 x 61 would give 31)
    EXPECT_EQ(CompareCells(a, b, Params(2), PixelFilter::All, nullptr, &map),
              (MotionResult{0, 32}));
    EXPECT_EQ(MappedCount(map), 48);
    EXPECT_TRUE(map.At(11, 3));
    EXPECT_FALSE(map.At(12, 3));
    EXPECT_FALSE(map.At(11, 4));
}

TEST(CellComparisonTest, GridWithRemainderCountsTheNarrowLastColumnAndShortLastRow) {
    const QImage a = Bright(160, 120, 50);
    QImage b = a;
    Paint(b, 159, 119, 1, 1, 200, 0, 0);
    BlockMap map;
    // b = 7: 23 x 18 cells, the last column 6 pixels wide, the last row 1 pixel high. The
    // corner cell holds 6 pixels: one of them 50 -> 200 moves its mean 50 -> 75 (ratio 1.5).
    // 1 of 414 cells -> sqrt(241) -> 16.
    EXPECT_EQ(CompareCells(a, b, Params(7), PixelFilter::All, nullptr, &map),
              (MotionResult{1, 16}));
    EXPECT_EQ(MappedCells(map), (std::vector<std::pair<int, int>>{{22, 17}}));

    // The whole last row (1 pixel high) changed: 23 of 414 cells -> sqrt(5555) -> 75.
    b = a;
    Paint(b, 0, 119, 160, 1, 200, 0, 0);
    EXPECT_EQ(CompareCells(a, b, Params(7), PixelFilter::All, nullptr, &map),
              (MotionResult{0, 75}));
    EXPECT_EQ(MappedCount(map), 23);
    EXPECT_TRUE(map.At(0, 17));
    EXPECT_TRUE(map.At(22, 17));
    EXPECT_FALSE(map.At(23, 17));
    EXPECT_FALSE(map.At(22, 16));
}

TEST(CellComparisonTest, EveryCellOfAQuarterSizeFrameChangedAtCellSizeOneGivesTheTopScore) {
    const QImage a = Bright(320, 240, 50);
    const QImage b = Bright(320, 240, 200);
    BlockMap map;
    EXPECT_EQ(CompareCells(a, b, Params(1), PixelFilter::All, nullptr, &map),
              (MotionResult{0, 316}));
    EXPECT_EQ(MappedCount(map), 320 * 240);
    EXPECT_TRUE(map.At(319, 239));
}

// A grid larger than 321 x 241 cells: the score counts every cell, the map records only what
// it has room for, and a row past 240 never lands in the next column's bytes.
TEST(CellComparisonTest, CellsOutsideTheBlockMapScoreButAreNotMapped) {
    struct Case {
        int w, h;
        int x, y, cw, ch;  // changed area
        MotionResult expected;
        int mapped;
    };
    const Case cases[] = {
        {1, 300, 0, 241, 1, 59, {0, 140}, 0},  // 59 of 300 rows, all below the map
        {400, 1, 321, 0, 79, 1, {0, 141}, 0},  // 79 of 400 columns, all right of the map
        {400, 1, 320, 0, 1, 1, {1, 16}, 1},    // the map's last column is still mapped
        {1, 300, 0, 240, 1, 1, {1, 18}, 1},    // and its last row
    };
    for (const Case& c : cases) {
        const QImage a = Bright(c.w, c.h, 50);
        QImage b = a;
        Paint(b, c.x, c.y, c.cw, c.ch, 200, 0, 0);
        BlockMap map;
        EXPECT_EQ(CompareCells(a, b, Params(1), PixelFilter::All, nullptr, &map), c.expected)
            << c.w << "x" << c.h << " at " << c.x << "," << c.y;
        EXPECT_EQ(MappedCount(map), c.mapped) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
        EXPECT_FALSE(map.At(1, 0));  // where row 241 of column 0 would spill
    }
}

TEST(CellComparisonTest, MapIsClearedByEveryMappedComparison) {
    const QImage a = Bright(16, 16, 50);
    const QImage b = Bright(16, 16, 200);
    BlockMap map;
    CompareCells(a, b, Params(2), PixelFilter::All, nullptr, &map);
    ASSERT_EQ(MappedCount(map), 64);
    EXPECT_EQ(CompareCells(a, a, Params(2), PixelFilter::All, nullptr, &map), (MotionResult{}));
    EXPECT_EQ(MappedCount(map), 0);
    CompareCells(a, b, Params(2), PixelFilter::All, nullptr, &map);
    EXPECT_EQ(CompareCells(a, Bright(16, 15, 50), Params(2), PixelFilter::All, nullptr, &map),
              (MotionResult{}));
    EXPECT_EQ(MappedCount(map), 0);
}

// Pictures in other layouts are read by their colours, not by their bytes.
TEST(CellComparisonTest, PicturesOfOtherFormatsCompareByColour) {
    QImage rgb32(8, 8, QImage::Format_RGB32);
    rgb32.fill(QColor(40, 90, 10));
    QImage rgb888(8, 8, QImage::Format_RGB888);
    rgb888.fill(QColor(40, 90, 10));
    const QImage bgr = testpics::Solid(8, 8, 40, 90, 10);
    EXPECT_EQ(CompareCells(rgb32, bgr, Params(1), PixelFilter::All, nullptr, nullptr),
              (MotionResult{}));
    EXPECT_EQ(CompareCells(bgr, rgb888, Params(1), PixelFilter::All, nullptr, nullptr),
              (MotionResult{}));
    // Grey v reads as R = G = B = v.
    EXPECT_EQ(CompareCells(testpics::Grey(8, 8, 30), testpics::Solid(8, 8, 30, 30, 30), Params(1),
                           PixelFilter::All, nullptr, nullptr),
              (MotionResult{}));
    EXPECT_EQ(CompareCells(testpics::Grey(8, 8, 30), testpics::Solid(8, 8, 90, 30, 30), Params(1),
                           PixelFilter::All, nullptr, nullptr),
              (MotionResult{0, 316}));
}

TEST(CellComparisonTest, EmptyPicturesAndBadCellSidesGiveNoMotion) {
    const QImage a = Bright(8, 8, 50);
    const QImage b = Bright(8, 8, 200);
    EXPECT_EQ(CompareCells(QImage(), QImage(), Params(2), PixelFilter::All, nullptr, nullptr),
              (MotionResult{}));
    EXPECT_EQ(CompareCells(a, b, Params(0), PixelFilter::All, nullptr, nullptr), (MotionResult{}));
    EXPECT_EQ(CompareCells(a, b, Params(-4), PixelFilter::All, nullptr, nullptr), (MotionResult{}));
    // A side larger than the picture is one cell.
    EXPECT_EQ(CompareCells(a, b, Params(1'000'000'000'000), PixelFilter::All, nullptr, nullptr),
              (MotionResult{0, 316}));
}

}  // namespace
}  // namespace vdl::analysis
