/*
 * Tests direct pixel access to a QImage through an attached helper: which images it accepts, how
 * colours map to bytes, and whose pixels a write changes. Colours are checked through the helper
 * and through QImage itself, so an error made the same way in reading and writing still shows.
 */
#include "engine/helpers/tfastbm.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/settings/helpermessages.h"
#include "platform/error.h"

namespace {

using namespace vdl::engine;

// Turns the outcome of Attach into text: the error message, or an empty string on success.
std::string AttachError(QImage* img) {
    tfastbm fb;
    try {
        fb.Attach(img);
    } catch (const vdl::platform::VdlError& e) {
        EXPECT_EQ(fb.Bitmap(), nullptr) << "nothing stays attached after a failure";
        return e.what();
    }
    return "";
}

TEST(Tfastbm, AttachRefusesWhatItCannotServe) {
    QImage argb(4, 4, QImage::Format_ARGB32);
    QImage rgb32(4, 4, QImage::Format_RGB32);
    QImage rgb888(4, 4, QImage::Format_RGB888);  // red first in memory: not the station's order
    QImage null_image;
    QImage tall(8, 1801, QImage::Format_BGR888);
    QImage tall_grey(8, 1801, QImage::Format_Grayscale8);
    // The height limit is inclusive: 1800 rows pass and 1801 do not, in grey as well as in colour.
    QImage limit(8, 1800, QImage::Format_BGR888);
    QImage grey(8, 8, QImage::Format_Grayscale8);

    EXPECT_EQ(AttachError(nullptr), "Nil pointer to bitmap");
    EXPECT_EQ(AttachError(&argb), "Ei 24-bittinen bittikartta");
    EXPECT_EQ(AttachError(&rgb32), kNot24BitMessage);
    EXPECT_EQ(AttachError(&rgb888), kNot24BitMessage);
    EXPECT_EQ(AttachError(&null_image), kNot24BitMessage);
    EXPECT_EQ(AttachError(&tall), "Bittikartta liian iso tähän operaatioon");
    EXPECT_EQ(AttachError(&tall_grey), kBitmapTooBigMessage);
    EXPECT_EQ(AttachError(&limit), "");
    EXPECT_EQ(AttachError(&grey), "");
}

TEST(Tfastbm, TwentyFourBitPixelsAreBlueGreenRedInMemory) {
    QImage img(3, 2, QImage::Format_BGR888);
    img.fill(Qt::black);
    // Third pixel of the second row. scanLine is needed because rows are padded: 9 bytes of pixels
    // take 12.
    uchar* p = img.scanLine(1) + 2 * 3;
    p[0] = 0x01, p[1] = 0x02, p[2] = 0x03;  // blue, green, red
    tfastbm fb;
    fb.Attach(&img);
    EXPECT_EQ(fb.BytesPerPixel(), 3);
    // The helper's colours have blue in the high byte and red in the low one, the reverse of
    // QImage's, so the same pixel reads 0x030201 there. The mask drops QImage's alpha byte.
    EXPECT_EQ(fb.GetPixel(2, 1), 0x00010203u);
    EXPECT_EQ(img.pixel(2, 1) & 0xFFFFFF, qRgb(0x03, 0x02, 0x01) & 0xFFFFFF);

    fb.SetPixel(0, 0, 0x00AABBCC);  // red 0xCC
    EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, qRgb(0xCC, 0xBB, 0xAA) & 0xFFFFFF);
    EXPECT_EQ(fb.GetPixel(0, 0), 0x00AABBCCu);
}

TEST(Tfastbm, EightBitPixelsReadAsGreyAndWriteTheBlueComponent) {
    QImage img(2, 2, QImage::Format_Grayscale8);
    img.fill(0);
    img.scanLine(0)[1] = 0x40;
    tfastbm fb;
    fb.Attach(&img);
    EXPECT_EQ(fb.BytesPerPixel(), 1);
    EXPECT_EQ(fb.GetPixel(1, 0), 0x00404040u);
    // One byte per pixel leaves room for a single component: AA is kept, 11 and 22 are lost, and
    // the pixel reads back as AAAAAA.
    fb.SetPixel(0, 1, 0x00AA1122);
    EXPECT_EQ(img.constScanLine(1)[0], 0xAA);
    EXPECT_EQ(fb.GetPixel(0, 1), 0x00AAAAAAu);
}

TEST(Tfastbm, WritesReachOnlyTheAttachedCopy) {
    QImage original(2, 2, QImage::Format_BGR888);
    original.fill(Qt::black);
    // Writing through a raw pointer to shared pixels would change both images, so the copy must
    // get its own pixels before the write lands.
    QImage copy = original;  // shares the pixels until written
    tfastbm fb;
    fb.Attach(&copy);
    fb.SetPixel(1, 1, 0x00FFFFFF);
    EXPECT_EQ(original.pixel(1, 1) & 0xFFFFFF, 0u);
    EXPECT_EQ(copy.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
