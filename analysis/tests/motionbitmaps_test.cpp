/*
 * Checks the exact red test, the nearest-pixel mapping and the loading of mask files. Tiny
 * pictures with single painted pixels make each expected plane easy to work out by hand, and the
 * loading test writes its files into a temporary directory.
 */
#include "analysis/motionbitmaps.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "analysis/tests/motiontestpictures.h"
#include "platform/bmpcodec.h"
#include "testing/temphome.h"

namespace vdl::analysis {
namespace {

using testpics::Paint;
using testpics::Solid;

TEST(MotionBitmapsTest, OnlyExactPureRedIsRed) {
    struct Case {
        std::uint8_t r, g, b;
        bool red;
    };
    // Each near miss changes one channel by 1. Blue would pass if the channel order were swapped,
    // and white would pass if only the red channel were tested.
    const Case cases[] = {{255, 0, 0, true},  {254, 0, 0, false}, {255, 1, 0, false},
                          {255, 0, 1, false}, {0, 0, 255, false}, {255, 255, 255, false}};
    for (const Case& c : cases) {
        const auto plane = StretchedRedPlane(Solid(1, 1, c.r, c.g, c.b), 1, 1);
        ASSERT_EQ(plane.size(), 1u);
        EXPECT_EQ(plane[0] == 1, c.red) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST(MotionBitmapsTest, StretchMapsEachTargetPixelToOneSourcePixel) {
    QImage m = Solid(2, 2, 255, 255, 255);
    Paint(m, 1, 0, 1, 1, 255, 0, 0);  // top right red
    const std::vector<std::uint8_t> enlarged = {
        0, 0, 1, 1,  //
        0, 0, 1, 1,  //
        0, 0, 0, 0,  //
        0, 0, 0, 0,
    };
    // Target columns 0 to 3 read source columns x * 2 / 4 = 0, 0, 1, 1, and rows do the same, so
    // the single red pixel fills the top right quarter. Rows 1 and 3 take the row-copy path.
    EXPECT_EQ(StretchedRedPlane(m, 4, 4), enlarged);
    // Shrinking picks pixels, it does not blend them: (0,0), (2,0), (0,2), (2,2) of a 4 x 4.
    QImage big = Solid(4, 4, 255, 255, 255);
    Paint(big, 2, 2, 1, 1, 255, 0, 0);
    Paint(big, 1, 0, 1, 1, 255, 0, 0);  // not sampled
    // Targets 0 and 1 read sources 0 and 2, so the red pixel at (2, 2) lands on (1, 1), byte 3 of
    // the plane.
    EXPECT_EQ(StretchedRedPlane(big, 2, 2), (std::vector<std::uint8_t>{0, 0, 0, 1}));
    // Grey and 32-bit bitmaps are read by colour.
    QImage rgb32(2, 1, QImage::Format_RGB32);
    rgb32.setPixel(0, 0, qRgb(255, 0, 0));
    rgb32.setPixel(1, 0, qRgb(0, 0, 255));
    EXPECT_EQ(StretchedRedPlane(rgb32, 2, 1), (std::vector<std::uint8_t>{1, 0}));
    // Grey 255 becomes white: its red channel is full, but so are green and blue.
    EXPECT_EQ(StretchedRedPlane(testpics::Grey(2, 2, 255), 2, 2),
              (std::vector<std::uint8_t>(4, 0)));
    EXPECT_EQ(StretchedRedPlane(QImage(), 3, 1), (std::vector<std::uint8_t>(3, 0)));
}

TEST(MotionBitmapsTest, StretchNearestShrinksWithoutBlending) {
    QImage src = Solid(8, 4, 10, 10, 10);
    Paint(src, 4, 0, 1, 4, 200, 100, 50);
    Paint(src, 5, 0, 3, 4, 0, 0, 0);
    // The two target pixels read columns 0 and 4 of row 0. Columns 5 to 7 are black, so any
    // averaging would darken the second pixel.
    const QImage q = StretchNearest(src, 2, 1);
    ASSERT_EQ(q.format(), QImage::Format_BGR888);
    ASSERT_EQ(q.size(), QSize(2, 1));
    EXPECT_EQ(q.pixel(0, 0), qRgb(10, 10, 10));
    EXPECT_EQ(q.pixel(1, 0), qRgb(200, 100, 50));
    EXPECT_TRUE(StretchNearest(src, 0, 1).isNull());
}

TEST(MotionBitmapsTest, LoadingAMaskFile) {
    vdl::testing::TempDir dir;
    // Missing: a blank 320 x 240 bitmap, which masks nothing.
    const auto blank = LoadMotionBitmap(dir.path() / "mask.bmp", false);
    // This load has to come before mask.bmp is written further down, or it would not meet a
    // missing file.
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->size(), QSize(kMaskWidth, kMaskHeight));
    EXPECT_EQ(StretchedRedPlane(*blank, 320, 240), std::vector<std::uint8_t>(320 * 240, 0));

    // Damaged: no bitmap at all.
    std::ofstream(dir.path() / "tripwire.bmp", std::ios::binary) << "BM\x10\x00";
    // The file exists but holds just a few bytes, so the loader must return nullptr and not the
    // blank bitmap of a missing file.
    EXPECT_EQ(LoadMotionBitmap(dir.path() / "tripwire.bmp", false), nullptr);

    // Turned 180 degrees for a camera mounted upside down.
    QImage m = Solid(4, 2, 255, 255, 255);
    // One red corner tells the turns apart: a 180 degree turn moves it to byte 7 of the plane, a
    // left-right flip alone to byte 3 and a top-bottom flip alone to byte 4.
    Paint(m, 0, 0, 1, 1, 255, 0, 0);
    vdl::platform::WriteBmpFile(dir.path() / "mask.bmp", m);
    const auto plain = LoadMotionBitmap(dir.path() / "mask.bmp", false);
    const auto turned = LoadMotionBitmap(dir.path() / "mask.bmp", true);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(StretchedRedPlane(*plain, 4, 2), (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(StretchedRedPlane(*turned, 4, 2),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 1}));
}

}  // namespace
}  // namespace vdl::analysis
