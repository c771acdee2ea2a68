/*
 * Checks how an 80 by 80 browser cell is made from a picture or recording on disk: the box the
 * picture is scaled into, the reduced decoding, the composed cell and the amount read. The cell
 * tests write files into a temporary folder, build through one fixture and probe single pixels,
 * expecting the picture's colour inside the box and the background icon outside it. Where no
 * picture can be had, the whole cell is compared with the icon.
 */
#include "recordings/browser/thumbnailbuilders.h"

#include <gtest/gtest.h>

#include "platform/bmpcodec.h"
#include "platform/files.h"
#include "recordings/browser/timagecollection.h"
#include "recordings/tests/browserfixtures.h"
#include "testing/temphome.h"

namespace vdl::rec {
namespace {

namespace fs = std::filesystem;
using namespace testkit;

// A solid picture: the thumbnail shows its colour in the box, the icon around it.
QImage Solid(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_BGR888);
    img.fill(c);
    return img;
}

// JPEG coding and scaling shift a solid colour a little, so each channel may differ by the
// tolerance. Against a red of 220, a value of 196 still passes and 195 fails.
bool Near(QRgb a, QColor b, int tolerance = 24) {
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// QImage equality also compares the pixel format, so both sides are brought to one format first.
bool SameAsIcon(const QImage& thumb, const QImage& icon) {
    return thumb.convertToFormat(QImage::Format_RGB32) == icon.convertToFormat(QImage::Format_RGB32);
}

TEST(ThumbnailBox, FitsKeepingProportions) {
    struct Case {
        int w, h;
        QRect box;
    };
    // t and l are offsets inside the 70 by 55 place whose corner is (5, 4): half the spare room,
    // rounded down. 640 by 480 leaves 55 - 52 = 3 spare rows, so t = 1 and the box starts at y =
    // 5. A picture without size gets the whole place.
    const Case cases[] = {
        {640, 480, QRect(5, 5, 70, 52)},     // h = 52.5 → 52 (half to even), t = 1
        {1920, 1080, QRect(5, 12, 70, 39)},  // h = 39.375 → 39, t = 8
        {70, 55, QRect(5, 4, 70, 55)},       // the box itself
        {140, 110, QRect(5, 4, 70, 55)},     // same proportions
        {100, 100, QRect(12, 4, 55, 55)},    // w = 55, l = 7
        {1000, 10, QRect(5, 31, 70, 1)},     // h = 0.7 → 1, t = 27
        {14, 44, QRect(31, 4, 18, 55)},      // w = 17.5 → 18 (half to even), l = 26
        {22, 44, QRect(26, 4, 28, 55)},      // w = 27.5 → 28, l = 21
        {6, 44, QRect(36, 4, 8, 55)},        // w = 7.5 → 8, l = 31
        {10, 44, QRect(34, 4, 12, 55)},      // w = 12.5 → 12, l = 29
        {0, 0, QRect(5, 4, 70, 55)},
    };
    for (const auto& c : cases) EXPECT_EQ(ThumbnailBox(c.w, c.h), c.box) << c.w << "x" << c.h;
}

TEST(DecodeForThumbnail, SmallPicturesAreDecodedLarger) {
    struct Case {
        int w, h, got_w;
    };
    // 1/8 when at least 60 wide or 45 high, else 1/4, else full size.
    const Case cases[] = {{640, 480, 80}, {480, 360, 60}, {400, 300, 100}, {160, 120, 160}, {200, 400, 25}};
    // 400 by 300 would be 50 wide and under 45 high at 1/8, so it is taken at 1/4 and comes out
    // 100 wide. 200 by 400 stays at 1/8 although only 25 wide, because its 50 rows are enough.
    for (const auto& c : cases) {
        const std::string jpeg = JpegOf(PatternPicture(c.w, c.h, 1));
        const QImage got = DecodeForThumbnail(AsBytes(jpeg));
        EXPECT_EQ(got.width(), c.got_w) << c.w << "x" << c.h;
    }
}

// The read buffer belongs to the fixture, so a test that builds several files hands the same
// buffer to each build, and bytes left from one file must not show in the next.
class BuildThumbnailTest : public ::testing::Test {
  protected:
    QImage Build(int kind, const fs::path& path, bool flip = false) {
        return BuildThumbnail(kind, path, 0, flip, icons_, buffer_);
    }
    const QImage& Icon(int i) const { return icons_[static_cast<std::size_t>(i)]; }

    vdl::testing::TempDir dir_;
    BrowserIcons icons_ = TestIcons();
    std::vector<std::uint8_t> buffer_;
};

TEST_F(BuildThumbnailTest, PicturesAndRecordingsShowTheirFirstPicture) {
    const QColor red(220, 30, 30);
    struct Case {
        const char* name;
        int kind;
        std::string bytes;
        int background;
    };
    const std::string baseline = JpegOf(Solid(320, 240, red));
    const Case cases[] = {
        {"baseline.jpg", kKindJpeg, baseline, kIconPictureBack},
        {"progressive.jpg", kKindJpeg, ProgressiveJpegOf(Solid(320, 240, red)), kIconPictureBack},
        {"2026031010.mjpg", kKindMjpg, MjpgRecord(baseline, "20260310100000"), kIconRecording},
    };
    for (const auto& c : cases) {
        WriteFile(dir_.path() / c.name, c.bytes);
        const QImage thumb = Build(c.kind, dir_.path() / c.name);
        ASSERT_EQ(thumb.size(), QSize(80, 80)) << c.name;
        // 4:3 fills (5, 5)-(75, 57); outside it the background icon stays.
        EXPECT_TRUE(Near(thumb.pixel(40, 30), red)) << c.name;
        // The box covers rows 5 to 56, so this probe sits in its last row; a box one row short
        // would show the icon here.
        EXPECT_TRUE(Near(thumb.pixel(6, 56), red)) << c.name;
        EXPECT_EQ(thumb.pixel(40, 70), Icon(c.background).pixel(40, 70)) << c.name;
        EXPECT_EQ(thumb.pixel(2, 2), Icon(c.background).pixel(2, 2)) << c.name;
    }
}

TEST_F(BuildThumbnailTest, BrokenOrMissingBytesShowTheBackground) {
    const std::string good = JpegOf(PatternPicture(320, 240, 2));
    struct Case {
        const char* name;
        int kind;
        std::string bytes;
        int background;
    };
    const Case cases[] = {
        {"empty.jpg", kKindJpeg, "", kIconPictureBack},
        {"truncated.jpg", kKindJpeg, good.substr(0, 200), kIconPictureBack},
        {"text.jpg", kKindJpeg, "not a picture at all", kIconPictureBack},
        {"2026031010.mjpg", kKindMjpg, "", kIconRecording},
        {"2026031011.mjpg", kKindMjpg, MjpgRecord(good.substr(0, 150), "20260310110000"), kIconRecording},
        {"2026031012.fmpg", kKindFmpg, "no bmp beside me", kIconRecording},
    };
    for (const auto& c : cases) {
        WriteFile(dir_.path() / c.name, c.bytes);
        const QImage thumb = Build(c.kind, dir_.path() / c.name);
        ASSERT_EQ(thumb.size(), QSize(80, 80)) << c.name;
        // Truncated pictures may draw their decoded top rows; the bottom of the box stays.
        EXPECT_EQ(thumb.pixel(40, 70), Icon(c.background).pixel(40, 70)) << c.name;
        // Only the two cut JPEGs reach 100 bytes. The other files hold no picture data at all, so
        // their cells must equal the icon in every pixel.
        if (c.bytes.size() < 100) {
            EXPECT_TRUE(SameAsIcon(thumb, Icon(c.background))) << c.name;
        }
    }
}

TEST_F(BuildThumbnailTest, FirstFrameBeyondTheReadBufferKeepsTheIcon) {
    // A first record whose picture only starts after 786,432 bytes: the builder never reads
    // that far, so the recording keeps its icon.
    std::string big(kRecordingReadBuffer + 10, 'z');
    // The filler has no 0xFF byte, so no JPEG marker can be found before the real picture.
    WriteFile(dir_.path() / "2026031010.mjpg", big + JpegOf(Solid(320, 240, Qt::green)));
    EXPECT_TRUE(SameAsIcon(Build(kKindMjpg, dir_.path() / "2026031010.mjpg"), Icon(kIconRecording)));
    // Just inside the buffer it is found.
    std::string inside(kRecordingReadBuffer - 40000, 'z');
    // The picture starts 40,000 bytes before the buffer's end, far more than a solid 320 by 240
    // JPEG needs, so it is read whole.
    WriteFile(dir_.path() / "2026031011.mjpg", inside + JpegOf(Solid(320, 240, Qt::green)));
    EXPECT_TRUE(Near(Build(kKindMjpg, dir_.path() / "2026031011.mjpg").pixel(40, 30), Qt::green));
}

TEST_F(BuildThumbnailTest, FmpgShowsItsBitmapStretchedAndTurned) {
    QImage bmp(64, 48, QImage::Format_BGR888);
    bmp.fill(Qt::blue);
    // The halves differ so that a turned picture can be told from an upright one.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 64; ++x) bmp.setPixel(x, y, qRgb(250, 250, 0));  // top half yellow
    vdl::platform::WriteBmpFile(dir_.path() / "2026031010.fmpg.bmp", bmp);
    // These bytes are no video, so the colours can come only from the bitmap beside the file,
    // named by adding .bmp to the full name.
    WriteFile(dir_.path() / "2026031010.fmpg", "encoded");
    const QImage thumb = Build(kKindFmpg, dir_.path() / "2026031010.fmpg");
    // Rows 8 and 55 lie near the picture's top and bottom, away from the seam where scaling mixes
    // the colours.
    EXPECT_TRUE(Near(thumb.pixel(40, 8), QColor(250, 250, 0)));
    EXPECT_TRUE(Near(thumb.pixel(40, 55), Qt::blue));
    const QImage turned = Build(kKindFmpg, dir_.path() / "2026031010.fmpg", true);
    EXPECT_TRUE(Near(turned.pixel(40, 8), Qt::blue));
    EXPECT_TRUE(Near(turned.pixel(40, 55), QColor(250, 250, 0)));
}

TEST_F(BuildThumbnailTest, ExifPictureShowsItsEmbeddedThumbnail) {
    // The embedded picture is green, the main picture red: the thumbnail must be green, from
    // the head of the file only.
    const std::string embedded = JpegOf(Solid(160, 120, Qt::green));
    const std::string main_picture = JpegOf(Solid(640, 480, QColor(220, 30, 30)));
    const std::string exif = ExifJpegOf(embedded, main_picture);
    // Stops the test if the made file is not recognised as EXIF, since the probes below would then
    // judge the plain JPEG path.
    ASSERT_TRUE(IsExifJpeg(AsBytes(exif)));
    WriteFile(dir_.path() / "photo.jpg", exif);
    const QImage thumb = Build(kKindJpeg, dir_.path() / "photo.jpg");
    EXPECT_TRUE(Near(thumb.pixel(40, 30), Qt::green));
    // Small segment: the 68 × 54 place (6, 4)-(74, 58); outside it the recording icon.
    EXPECT_EQ(thumb.pixel(2, 70), Icon(kIconRecording).pixel(2, 70));

    // An EXIF head without an embedded picture: the picture itself on the recording icon.
    WriteFile(dir_.path() / "bare.jpg", ExifJpegOf("", main_picture));
    const QImage bare = Build(kKindJpeg, dir_.path() / "bare.jpg");
    EXPECT_TRUE(Near(bare.pixel(40, 30), QColor(220, 30, 30)));
    // The kind passed is kKindJpeg, yet the recording icon is expected: the EXIF head decides the
    // background, even with no embedded picture.
    EXPECT_EQ(bare.pixel(40, 70), Icon(kIconRecording).pixel(40, 70));
}

TEST_F(BuildThumbnailTest, TheHourFileBeingWrittenKeepsItsIcon) {
    const fs::path path = dir_.path() / "2026031010.mjpg";
    // The file holds a complete picture, so an icon in the first build can only be due to the open
    // writer. The inner scope closes that writer before the second build.
    WriteFile(path, MjpgRecord(JpegOf(Solid(320, 240, Qt::green)), "20260310100000"));
    {
        auto writer = vdl::platform::LockedFile::OpenAppend(path);
        ASSERT_TRUE(writer);
        EXPECT_TRUE(SameAsIcon(Build(kKindMjpg, path), Icon(kIconRecording)));
    }
    EXPECT_TRUE(Near(Build(kKindMjpg, path).pixel(40, 30), Qt::green));
}

TEST(ThumbnailReadLimit, FromLastPicture) {
    vdl::testing::TempDir dir;
    // Without lastpic.jpg the limit is 65,536. With it, twice its size counts: 1,000 bytes give
    // 2,000, raised to 32,768, and 100,000 give 200,000.
    EXPECT_EQ(ThumbnailReadLimit(dir.path()), 65536);
    WriteFile(dir.path() / "lastpic.jpg", std::string(1000, 'x'));
    EXPECT_EQ(ThumbnailReadLimit(dir.path()), 32768);
    WriteFile(dir.path() / "lastpic.jpg", std::string(100000, 'x'));
    EXPECT_EQ(ThumbnailReadLimit(dir.path()), 200000);
    // A limit of 0 means the whole buffer. Otherwise the limit is doubled and capped: 500,000
    // would give 1,000,000, more than the 786,432 the buffer holds.
    EXPECT_EQ(RecordingReadAmount(0), kRecordingReadBuffer);
    EXPECT_EQ(RecordingReadAmount(200000), 400000u);
    EXPECT_EQ(RecordingReadAmount(500000), kRecordingReadBuffer);
}

}  // namespace
}  // namespace vdl::rec
