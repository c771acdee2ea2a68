// The mask and tripwire editors' painting, loading and saving, without widgets.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "alarms/editors/maskeditorstate.h"
#include "alarms/editors/motionbitmapfiles.h"
#include "alarms/editors/tripwireeditorstate.h"
#include "platform/bmpcodec.h"
#include "platform/files.h"
#include "platform/jpeg.h"
#include "testing/golden.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using namespace vdl::alarms;

bool Red(const QImage& image, int x, int y) {
    const std::uint8_t* p = image.constScanLine(y) + 3 * x;
    return p[2] == 255 && p[1] == 0 && p[0] == 0;
}
bool White(const QImage& image, int x, int y) {
    const std::uint8_t* p = image.constScanLine(y) + 3 * x;
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}
// Every pixel is exact red or exact white; returns the red count.
int RedCount(const QImage& image) {
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (Red(image, x, y))
                ++red;
            else
                EXPECT_TRUE(White(image, x, y)) << x << "," << y;
        }
    return red;
}

class BitmapEditorTest : public vdl::testing::TempHome {
  protected:
    fs::path Mask() { return Temp() / "mask.bmp"; }
    fs::path Trip() { return Temp() / "tripwire.bmp"; }
};

// Brush 32 at the right edge paints the 32 columns 288 ... 319; brush 2 at the corner stays
// inside; unmasking gives white back. The saved file holds exactly what was painted.
TEST_F(BitmapEditorTest, BrushStaysInsideAndSavesExactColours) {
    MaskEditorState mask(WhiteBitmap(), Mask());
    EXPECT_EQ(mask.BrushSize(), 8);
    mask.SetBrushSize(32);
    EXPECT_EQ(mask.PaintBrush(319, 100), QRect(288, 84, 32, 32));
    EXPECT_TRUE(Red(mask.Mask(), 288, 100));
    EXPECT_TRUE(Red(mask.Mask(), 319, 84));
    EXPECT_TRUE(White(mask.Mask(), 287, 100));
    EXPECT_EQ(RedCount(mask.Mask()), 32 * 32);
    mask.SetBrushSize(2);
    EXPECT_EQ(mask.PaintBrush(0, 239), QRect(0, 238, 2, 2));
    mask.SetTool(MaskTool::Unmask);
    mask.SetBrushSize(16);
    mask.PaintBrush(311, 91);  // 303 ... 318 x 83 ... 98
    EXPECT_EQ(RedCount(mask.Mask()), 32 * 32 - 16 * 15 + 4);
    EXPECT_FALSE(mask.Changed());  // only the mouse and the buttons count as a change
    mask.MouseDown(10, 10, true);
    EXPECT_TRUE(mask.Changed());
    mask.Save();
    EXPECT_FALSE(mask.Changed());

    const QImage saved = vdl::platform::ReadBmpFile(Mask());
    ASSERT_EQ(saved.size(), QSize(320, 240));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_BGR888), mask.Mask());
    // The header: "BM", 230,454 bytes, rows at 54; 320 x 240, one plane, 24 bits, 72 dpi.
    const auto bytes = *vdl::platform::ReadWholeFile(Mask());
    ASSERT_EQ(bytes.size(), 54u + 960u * 240u);
    const auto expected = vdl::testing::ImageOf(
        54, {{0, {'B', 'M'}}, vdl::testing::I32Patch(2, 230454), vdl::testing::I32Patch(10, 54),
             vdl::testing::I32Patch(14, 40), vdl::testing::I32Patch(18, 320),
             vdl::testing::I32Patch(22, 240), vdl::testing::U16Patch(26, 1),
             vdl::testing::U16Patch(28, 24), vdl::testing::I32Patch(34, 960 * 240),
             vdl::testing::I32Patch(38, 2835), vdl::testing::I32Patch(42, 2835)});
    EXPECT_BYTES_EQ(std::span(bytes.data(), 54), expected);
}

// Painting with the mouse: the left button paints while held, another button once.
TEST_F(BitmapEditorTest, MouseMovesPaintOnlyWhileTheLeftButtonIsHeld) {
    MaskEditorState mask(WhiteBitmap(), Mask());
    mask.SetBrushSize(2);
    mask.MouseDown(100, 100, false);
    mask.MouseMove(200, 200);
    EXPECT_EQ(RedCount(mask.Mask()), 4);
    mask.MouseDown(50, 50, true);
    mask.MouseMove(60, 50);
    mask.MouseUp(true);
    mask.MouseMove(70, 50);
    EXPECT_EQ(RedCount(mask.Mask()), 12);
    mask.Clear();
    EXPECT_EQ(RedCount(mask.Mask()), 0);
}

// A mask of another size is edited scaled to 320 x 240; only pure red counts; a damaged file
// gives a white mask; "Palauta" goes back to the saved one.
TEST_F(BitmapEditorTest, OtherSizesAndDamagedFiles) {
    QImage big(640, 480, QImage::Format_BGR888);
    big.fill(Qt::white);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            std::uint8_t* p = big.scanLine(y) + 3 * x;
            if (x >= 320 && y < 240) p[0] = 0, p[1] = 0, p[2] = 255;  // top right: red
            if (x < 320 && y >= 240) p[0] = 0, p[1] = 0, p[2] = 254;  // bottom left: not red
        }
    vdl::platform::WriteBmpFile(Mask(), big);
    MaskEditorState mask(WhiteBitmap(), Mask());
    EXPECT_EQ(mask.Mask().size(), QSize(320, 240));
    EXPECT_EQ(RedCount(mask.Mask()), 160 * 120);
    EXPECT_TRUE(Red(mask.Mask(), 160, 0));
    EXPECT_TRUE(White(mask.Mask(), 0, 239));
    mask.SetBrushSize(32);
    mask.PaintBrush(319, 239);  // never outside the edited bitmap
    mask.Clear();
    mask.Restore();
    EXPECT_EQ(RedCount(mask.Mask()), 160 * 120);

    std::vector<std::uint8_t> damaged = *vdl::platform::ReadWholeFile(Mask());
    damaged.resize(30);
    vdl::platform::AtomicReplace(Mask(), damaged);
    EXPECT_EQ(RedCount(LoadEditorBitmap(Mask())), 0);
}

// A save killed between writing and the rename leaves the old mask whole.
TEST_F(BitmapEditorTest, KilledSaveKeepsTheOldFile) {
    MaskEditorState first(WhiteBitmap(), Mask());
    first.PaintBrush(100, 100);
    first.Save();
    const auto old = *vdl::platform::ReadWholeFile(Mask());
    MaskEditorState second(WhiteBitmap(), Mask());
    second.Clear();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        vdl::platform::ReplaceOptions o;
        o.step = [](vdl::platform::ReplaceStep step) {
            if (step == vdl::platform::ReplaceStep::Written) ::_exit(9);
        };
        SaveEditorBitmap(Mask(), second.Mask(), o);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 9);
    EXPECT_EQ(*vdl::platform::ReadWholeFile(Mask()), old);
    EXPECT_EQ(RedCount(LoadEditorBitmap(Mask())), 64);
}

// A line reaches the bitmap only after a drag: solid, 5 wide, exact red; the dotted preview
// is only in the view; a press and release at one point draws nothing.
TEST_F(BitmapEditorTest, TripwireLineOnlyAfterADrag) {
    TripwireEditorState trip(WhiteBitmap(), Trip());
    trip.MouseDown(40, 40);
    EXPECT_FALSE(trip.MouseUp());
    EXPECT_EQ(RedCount(trip.Tripwires()), 0);

    trip.MouseDown(20, 120);
    trip.MouseMove(150, 120);
    EXPECT_EQ(RedCount(trip.Tripwires()), 0);
    const QImage preview = trip.View();
    int preview_red = 0;
    for (int x = 20; x <= 150; ++x) preview_red += Red(preview, x, 120);
    EXPECT_GT(preview_red, 0);
    EXPECT_LT(preview_red, 131);  // dotted
    trip.MouseMove(300, 120);
    EXPECT_TRUE(trip.MouseUp());
    // The pen's ends are round: the full width holds between them.
    for (int x = 22; x <= 298; ++x)
        for (int y = 118; y <= 122; ++y) EXPECT_TRUE(Red(trip.Tripwires(), x, y)) << x << "," << y;
    EXPECT_TRUE(White(trip.Tripwires(), 160, 116));
    EXPECT_TRUE(White(trip.Tripwires(), 160, 124));
    const int red = RedCount(trip.Tripwires());
    trip.Save();
    EXPECT_EQ(RedCount(LoadEditorBitmap(Trip())), red);
    trip.Clear();
    EXPECT_EQ(RedCount(trip.Tripwires()), 0);
}

// The last picture: missing, unreadable (a white picture), or stretched and turned.
TEST_F(BitmapEditorTest, LastPictureLoading) {
    QImage picture;
    EXPECT_EQ(LoadEditorPicture(Temp(), false, picture), PictureLoad::Missing);
    {
        std::ofstream(Temp() / "lastpic.jpg") << "not a jpeg";
    }
    EXPECT_EQ(LoadEditorPicture(Temp(), false, picture), PictureLoad::Unreadable);
    EXPECT_EQ(picture.size(), QSize(320, 240));
    EXPECT_TRUE(White(picture, 5, 5));

    // Left half black: shown as it is, and turned by 180 degrees for a turned camera.
    QImage source(640, 480, QImage::Format_BGR888);
    source.fill(Qt::white);
    for (int y = 0; y < 480; ++y) std::memset(source.scanLine(y), 0, 3 * 320);
    const auto jpeg = vdl::platform::EncodeJpeg(source, 95);
    vdl::platform::AtomicReplace(Temp() / "lastpic.jpg", jpeg);
    ASSERT_EQ(LoadEditorPicture(Temp(), false, picture), PictureLoad::Ok);
    ASSERT_EQ(picture.size(), QSize(320, 240));
    EXPECT_LT(picture.pixelColor(20, 120).red(), 30);
    EXPECT_GT(picture.pixelColor(300, 120).red(), 225);
    ASSERT_EQ(LoadEditorPicture(Temp(), true, picture), PictureLoad::Ok);
    EXPECT_GT(picture.pixelColor(20, 120).red(), 225);
    EXPECT_LT(picture.pixelColor(300, 120).red(), 30);
}

}  // namespace
