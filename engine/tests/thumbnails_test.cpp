/*
 * Checks how JPEG pictures become small images: the choice of a reduced decode, the limits on a
 * stored cell size, and the scaling into a thumbnail or an existing bitmap. Inputs are
 * single-colour pictures encoded on the spot, so one pixel's colour tells which source was used.
 * The calls differ on bad input: JpegThumbnail throws, while DrawJpegFile returns with its target
 * unchanged.
 */
#include "engine/manager/thumbnails.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/jpeg.h"
#include "testing/temphome.h"

namespace {

using namespace vdl::engine;

QImage Solid(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_BGR888);
    image.fill(c);
    return image;
}

TEST(Thumbnails, CoveringScaleIsTheSmallestDecodeThatStillFillsTheCell) {
    struct Case {
        int w, h, cw, ch, denom;
    };
    // Both sides must cover the cell, and reduced sizes round up: 321x241 at 1/8 is 41x31, which
    // just fills 41x31. For 160x240 the height decides, since 480/4 is only 120, so 1/2 is needed.
    const Case cases[] = {
        {640, 480, 160, 120, 4},   {640, 480, 80, 60, 8},     {640, 480, 161, 120, 2},
        {640, 480, 320, 240, 2},   {640, 480, 321, 240, 1},   {1920, 1080, 160, 120, 8},
        {1920, 1080, 240, 135, 8}, {1920, 1080, 240, 136, 4}, {321, 241, 41, 31, 8},
        {100, 100, 200, 200, 1},   {640, 480, 160, 240, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CoveringDecodeScale(c.w, c.h, QSize(c.cw, c.ch)), c.denom)
            << c.w << "x" << c.h << " -> " << c.cw << "x" << c.ch;
    }
}

TEST(Thumbnails, StoredSizeIsCheckedBeforeAPictureIsMade) {
    EXPECT_EQ(ThumbnailSize(160, 120), QSize(160, 120));
    EXPECT_EQ(ThumbnailSize(0, 120), QSize(160, 120));
    EXPECT_EQ(ThumbnailSize(-5, -5), QSize(160, 120));
    // Each side is limited on its own: the huge width drops to 1920 while the height of 100 stays.
    EXPECT_EQ(ThumbnailSize(2000000000, 100), QSize(1920, 100));
}

TEST(Thumbnails, JpegThumbnailUsesAPictureAlreadyDecodedWhenItCoversTheCell) {
    const auto red = vdl::platform::EncodeJpeg(Solid(640, 480, Qt::red), 90);
    // A quarter-size picture of another colour stands for "already decoded": when it is used,
    // the thumbnail shows its colour, so nothing was decoded twice.
    const QImage quarter = Solid(160, 120, Qt::blue);
    for (QSize cell : {QSize(160, 120), QSize(80, 60), QSize(100, 120)}) {
        const QImage t = JpegThumbnail(red, cell, false, quarter);
        EXPECT_EQ(t.size(), cell);
        // Exact equality works because the blue picture never went through JPEG; the decoded red
        // below needs tolerances.
        EXPECT_EQ(QColor(t.pixel(5, 5)), QColor(Qt::blue)) << cell.width();
    }
    QImage t = JpegThumbnail(red, QSize(160, 120), true, quarter);
    EXPECT_EQ(t.format(), QImage::Format_Grayscale8);
    // A picture smaller than the cell is not enough: the bytes are decoded (at 1/2 here).
    t = JpegThumbnail(red, QSize(320, 240), false, quarter);
    EXPECT_EQ(t.size(), QSize(320, 240));
    EXPECT_GT(qRed(t.pixel(5, 5)), 200);
    EXPECT_LT(qBlue(t.pixel(5, 5)), 50);
    t = JpegThumbnail(red, QSize(80, 60), true);
    EXPECT_EQ(t.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(t.size(), QSize(80, 60));
    EXPECT_THROW(JpegThumbnail(std::vector<std::uint8_t>{1, 2, 3}, QSize(160, 120), false),
                 vdl::platform::VdlError);
    // At 100 wide the supplied picture cannot cover 160, so the broken bytes are decoded after all
    // and throw.
    EXPECT_THROW(JpegThumbnail(std::vector<std::uint8_t>{1, 2, 3}, QSize(160, 120), false,
                               Solid(100, 100, Qt::red)),
                 vdl::platform::VdlError);
}

class DrawJpegFileTest : public vdl::testing::TempHome {};

TEST_F(DrawJpegFileTest, StretchesTheFileAndLeavesTheBitmapOnAnyError) {
    QImage bitmap = Solid(40, 30, Qt::black);
    const auto path = Temp() / "pic.jpg";
    const auto bytes = vdl::platform::EncodeJpeg(Solid(64, 48, Qt::white), 90);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    DrawJpegFile(path, bitmap);
    EXPECT_GT(qRed(bitmap.pixel(39, 29)), 240);

    QImage untouched = Solid(40, 30, Qt::black);
    DrawJpegFile(Temp() / "missing.jpg", untouched);
    std::ofstream(Temp() / "bad.jpg") << "not a picture";
    DrawJpegFile(Temp() / "bad.jpg", untouched);
    // Compares the whole image, so even a partial draw from either failed call would show.
    EXPECT_EQ(untouched, Solid(40, 30, Qt::black));
}

}  // namespace
