#include "analysis/motiondetection.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/motionbitmaps.h"
#include "analysis/tests/motiontestpictures.h"
#include "platform/bmpcodec.h"
#include "platform/jpeg.h"
#include "testing/peerprocess.h"
#include "testing/temphome.h"

namespace vdl::analysis {
namespace {

namespace fs = std::filesystem;
using testpics::Bright;
using testpics::Grey;
using testpics::Paint;
using testpics::Solid;

std::shared_ptr<const QImage> Shared(QImage img) {
    return std::make_shared<const QImage>(std::move(img));
}

CameraMotionSettings Settings(int cell, int threshold = 5, int sensitivity = 17,
                              std::uint8_t min_brightness = 6, bool use_mask = false,
                              std::shared_ptr<const QImage> mask = nullptr,
                              std::shared_ptr<const QImage> tripwire = nullptr) {
    tmotionsettingsrec rec = tmotionsettingsrec::Defaults();
    rec.SetCellSize(cell);
    rec.SetThreshold(threshold);
    rec.SetSensitivity(sensitivity);
    return CameraMotionSettings(rec, use_mask, std::move(mask), std::move(tripwire),
                                min_brightness);
}

QImage With(QImage img, int x, int y, int w, int h, std::uint8_t brightness) {
    Paint(img, x, y, w, h, brightness, 0, 0);
    return img;
}

// Left column pure red, right column white; stretched over a picture it masks the left half.
QImage LeftHalfRed() {
    QImage m = Solid(2, 2, 255, 255, 255);
    Paint(m, 0, 0, 1, 2, 255, 0, 0);
    return m;
}

struct EdgeCase {
    const char* name;
    QImage previous;
    QImage current;
    CameraMotionSettings settings;
    MotionResult expected;
};

// Brightness below is R + G + B of every pixel (held in the red channel).
TEST(DetectMotionTest, EdgeCasesOnSmallPictures) {
    const QImage mid = Bright(16, 12, 100);
    const EdgeCase cases[] = {
        {"identical pictures", mid, mid, Settings(2), {1, 0}},
        {"mean 0 in one picture never changes",
         Bright(8, 8, 0),
         Solid(8, 8, 255, 255, 255),
         Settings(100),
         {1, 0}},
        {"means 10 and 40 with D 18 change",
         Bright(8, 8, 10),
         Bright(8, 8, 40),
         Settings(100),
         {0, 316}},
        {"means 10 and 17 are both dark",
         Bright(8, 8, 10),
         Bright(8, 8, 17),
         Settings(100),
         {1, 0}},
        {"dark limit is 3 x minimum brightness",
         Bright(8, 8, 10),
         Bright(8, 8, 40),
         Settings(100, 5, 17, 14),
         {1, 0}},
        {"minimum brightness 0 is read as 6",
         Bright(8, 8, 10),
         Bright(8, 8, 40),
         Settings(100, 5, 17, 0),
         {0, 316}},
        {"ratio equal to R = 2.0 does not change",
         Bright(8, 8, 20),
         Bright(8, 8, 40),
         Settings(100, 5, 1),
         {1, 0}},
        {"ratio just above R = 2.0 changes",
         Bright(8, 8, 20),
         Bright(8, 8, 41),
         Settings(100, 5, 1),
         {0, 316}},
        {"ratio equal to R = 1.2 does not change",
         Bright(8, 8, 50),
         Bright(8, 8, 60),
         Settings(100, 5, 21),
         {1, 0}},
        // (26 - 17) x 0.04 + 1 is 1.3599999999999999 in floating point, so 136 / 100 = 1.36 is
        // above it.
        {"ratio 1.36 is above R of sensitivity 17",
         Bright(8, 8, 100),
         Bright(8, 8, 136),
         Settings(100),
         {0, 316}},
        {"sensitivity above 25 is 25: identical pictures stay quiet",
         mid,
         mid,
         Settings(2, 5, 40),
         {1, 0}},
        {"sensitivity 25 sees 5 %",
         Bright(8, 8, 100),
         Bright(8, 8, 105),
         Settings(100, 5, 25),
         {0, 316}},
        // 1 of 250 cells: sqrt(400) = 20 = 4 x 5.
        {"score equal to 4 x threshold is motion",
         Bright(25, 10, 50),
         With(Bright(25, 10, 50), 3, 3, 1, 1, 200),
         Settings(1, 5),
         {0, 20}},
        {"score below 4 x threshold is not",
         Bright(25, 10, 50),
         With(Bright(25, 10, 50), 3, 3, 1, 1, 200),
         Settings(1, 6),
         {1, 20}},
        {"pictures of different size", Bright(8, 8, 10), Bright(8, 9, 200), Settings(2), {1, 0}},
        {"cell size 100 is one cell",
         Bright(160, 120, 50),
         Bright(160, 120, 100),
         Settings(100),
         {0, 316}},
        {"cell size 100: a small change hardly moves the whole mean",
         Bright(160, 120, 50),
         With(Bright(160, 120, 50), 0, 0, 20, 20, 250),
         Settings(100),
         {1, 0}},
        // 1 of 16 cells of 2 x 2: sqrt(6250) -> 79, whichever way the bad size was stored.
        {"cell size 2",
         Bright(8, 8, 50),
         With(Bright(8, 8, 50), 0, 0, 1, 1, 200),
         Settings(2),
         {0, 79}},
        {"cell size 0 is the default 2",
         Bright(8, 8, 50),
         With(Bright(8, 8, 50), 0, 0, 1, 1, 200),
         Settings(0),
         {0, 79}},
        {"negative cell size is the default 2",
         Bright(8, 8, 50),
         With(Bright(8, 8, 50), 0, 0, 1, 1, 200),
         Settings(-3),
         {0, 79}},
        {"threshold 0 is the default 5, so identical pictures are no motion",
         mid,
         mid,
         Settings(2, 0),
         {1, 0}},
        {"grey and colour of the same brightness are equal",
         Grey(8, 8, 10),
         Solid(8, 8, 10, 10, 10),
         Settings(1),
         {1, 0}},
        {"a near-red mask pixel (254, 0, 0) does not mask",
         Bright(8, 8, 10),
         Bright(8, 8, 40),
         Settings(100, 5, 17, 6, true, Shared(Solid(4, 4, 254, 0, 0))),
         {0, 316}},
        {"an all pure-red mask masks everything",
         Bright(8, 8, 10),
         Bright(8, 8, 40),
         Settings(100, 5, 17, 6, true, Shared(Solid(4, 4, 255, 0, 0))),
         {1, 0}},
        {"a mask not in use masks nothing",
         Bright(8, 8, 10),
         Bright(8, 8, 40),
         Settings(100, 5, 17, 6, false, Shared(Solid(4, 4, 255, 0, 0))),
         {0, 316}},
        {"use-mask without a mask compares unmasked",
         Bright(8, 8, 10),
         Bright(8, 8, 40),
         Settings(100, 5, 17, 6, true, nullptr),
         {0, 316}},
        {"use-mask with a null mask compares unmasked",
         Bright(8, 8, 10),
         Bright(8, 8, 40),
         Settings(100, 5, 17, 6, true, Shared(QImage())),
         {0, 316}},
        {"a small mask is stretched: change under it is ignored",
         Bright(8, 8, 50),
         With(Bright(8, 8, 50), 0, 0, 4, 8, 200),
         Settings(2, 5, 17, 6, true, Shared(LeftHalfRed())),
         {1, 0}},
        // 4 of the 8 unmasked cells changed: sqrt(50000) -> 224.
        {"a small mask is stretched: change beside it counts",
         Bright(8, 8, 50),
         With(Bright(8, 8, 50), 4, 0, 2, 8, 200),
         Settings(2, 5, 17, 6, true, Shared(LeftHalfRed())),
         {0, 224}},
    };
    for (const EdgeCase& c : cases) {
        BlockMap map;
        EXPECT_EQ(DetectMotion(c.previous, c.current, c.settings, map), c.expected) << c.name;
    }
}

TEST(DetectMotionTest, AllChangedQuarterFrameAtCellSizeOneGivesTheTopScore) {
    BlockMap map;
    EXPECT_EQ(DetectMotion(Bright(320, 240, 50), Bright(320, 240, 200), Settings(1), map),
              (MotionResult{0, 316}));
}

TEST(DetectTripwireTest, CountsOnlyThePixelsOnTheTripwire) {
    // A vertical tripwire at x 2..3 of an 8 x 8 tripwire bitmap, drawn over 16 x 16 pictures.
    QImage wire = Solid(8, 8, 255, 255, 255);
    Paint(wire, 2, 0, 2, 8, 255, 0, 0);
    const auto trip = Shared(wire);
    const QImage before = Bright(16, 16, 50);
    struct Case {
        const char* name;
        QImage current;
        std::shared_ptr<const QImage> tripwire;
        MotionResult expected;
    };
    const Case cases[] = {
        // The wire covers x 4..7: 2 cells of 2 x 2 per row, 16 cells; 8 of them change.
        {"change on the wire", With(before, 4, 0, 4, 8, 200), trip, {0, 224}},
        {"change off the wire", With(before, 8, 0, 8, 16, 200), trip, {1, 0}},
        {"no pure red pixel",
         With(before, 0, 0, 16, 16, 200),
         Shared(Solid(8, 8, 254, 0, 0)),
         {1, 0}},
        {"no tripwire bitmap", With(before, 0, 0, 16, 16, 200), nullptr, {1, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            DetectTripwire(before, c.current, Settings(2, 5, 17, 6, false, nullptr, c.tripwire)),
            c.expected)
            << c.name;
    }
    // The tripwire ignores the mask and its switch.
    EXPECT_EQ(DetectTripwire(before, With(before, 4, 0, 4, 8, 200),
                             Settings(2, 5, 17, 6, true, Shared(Solid(4, 4, 255, 0, 0)), trip)),
              (MotionResult{0, 224}));
}

TEST(DetectMotionInBitmapsTest, ShrinksToAQuarterWithoutBlending) {
    const QImage before = Bright(64, 48, 50);
    BlockMap map;
    EXPECT_EQ(DetectMotionInBitmaps(before, Bright(64, 48, 200), Settings(1), map),
              (MotionResult{0, 316}));
    EXPECT_TRUE(map.At(15, 11));
    EXPECT_FALSE(map.At(16, 11));  // 16 x 12 cells
    // Columns 1..3 of every group of four are not sampled by a shrink without blending.
    EXPECT_EQ(DetectMotionInBitmaps(before, With(before, 1, 0, 3, 48, 200), Settings(1), map),
              (MotionResult{}));
    EXPECT_EQ(DetectMotionInBitmaps(before, With(before, 0, 0, 1, 48, 200), Settings(1), map),
              (MotionResult{0, 79}));  // 12 of 192 cells
}

TEST(DetectMotionInBitmapsTest, FullSizePicturesOfDifferentSizeAreNotCompared) {
    BlockMap map;
    // 64 and 65 pixels shrink to the same 16 columns; they are still different pictures.
    EXPECT_EQ(DetectMotionInBitmaps(Bright(64, 48, 50), Bright(65, 48, 200), Settings(1), map),
              (MotionResult{}));
    EXPECT_EQ(DetectTripwireInBitmaps(
                  Bright(64, 48, 50), Bright(64, 49, 200),
                  Settings(1, 5, 17, 6, false, nullptr, Shared(Solid(4, 4, 255, 0, 0)))),
              (MotionResult{}));
    EXPECT_EQ(DetectTripwireInBitmaps(
                  Bright(64, 48, 50), Bright(64, 48, 200),
                  Settings(1, 5, 17, 6, false, nullptr, Shared(Solid(4, 4, 255, 0, 0)))),
              (MotionResult{0, 316}));
    // Smaller than 4 pixels: nothing left to compare.
    EXPECT_EQ(DetectMotionInBitmaps(Bright(3, 3, 50), Bright(3, 3, 200), Settings(1), map),
              (MotionResult{}));
}

class DetectMotionFilesTest : public ::testing::Test {
  protected:
    fs::path Jpeg(const std::string& name, const QImage& img) {
        const fs::path p = dir_.path() / name;
        const std::vector<std::uint8_t> data = vdl::platform::EncodeJpeg(img, 95);
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size()));
        return p;
    }
    vdl::testing::TempDir dir_;
};

TEST_F(DetectMotionFilesTest, CellsAreFourTimesTheCellSizeOfTheQuarterPicture) {
    const QImage base = Solid(320, 240, 90, 90, 90);
    QImage spot = base;
    // 16 x 16 full-size pixels on JPEG block borders: 4 x 4 of the 80 x 60 quarter picture.
    Paint(spot, 0, 0, 16, 16, 255, 255, 255);
    const fs::path a = Jpeg("a.jpg", base);
    const fs::path b = Jpeg("b.jpg", spot);
    // Cell size 2 means cells of 8 x 8: one of 10 x 8 cells changed, sqrt(1250) -> 35. (Cells
    // of 2 x 2 would see 4 of 1200 changed, a score of 18.)
    EXPECT_EQ(DetectMotionInFiles(a, b, Settings(2)), (MotionResult{0, 35}));
    // Cell size 25 is the whole picture, whose mean hardly moves.
    EXPECT_EQ(DetectMotionInFiles(a, b, Settings(25)), (MotionResult{1, 0}));
    const fs::path bright = Jpeg("c.jpg", Solid(320, 240, 200, 200, 200));
    EXPECT_EQ(DetectMotionInFiles(a, bright, Settings(25)), (MotionResult{0, 316}));
    EXPECT_EQ(DetectMotionInFiles(a, a, Settings(2)), (MotionResult{1, 0}));
}

TEST_F(DetectMotionFilesTest, MissingOrBadFilesGiveNoMotion) {
    const fs::path a = Jpeg("a.jpg", Solid(64, 48, 90, 90, 90));
    const fs::path bad = dir_.path() / "bad.jpg";
    std::ofstream(bad, std::ios::binary) << "\xFF\xD8\xFF\xE0 not a picture";
    const fs::path cut = dir_.path() / "cut.jpg";
    {
        const auto data = vdl::platform::EncodeJpeg(Solid(64, 48, 200, 200, 200), 90);
        std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), 40);
    }
    const fs::path cases[][2] = {
        {"", a}, {a, ""}, {a, dir_.path() / "missing.jpg"}, {a, bad}, {cut, a}, {a, dir_.path()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetectMotionInFiles(c[0], c[1], Settings(1)), (MotionResult{}))
            << c[0] << " " << c[1];
}

// A camera whose mask.bmp is damaged has no mask bitmap; with use-mask on it still sees motion.
TEST(DetectMotionMaskFileTest, DamagedMaskFileComparesUnmasked) {
    vdl::testing::TempDir dir;
    const fs::path mask = dir.path() / "mask.bmp";
    std::ofstream(mask, std::ios::binary) << "BM this is not a bitmap";
    const auto loaded = LoadMotionBitmap(mask, false);
    EXPECT_EQ(loaded, nullptr);
    BlockMap map;
    EXPECT_EQ(DetectMotion(Bright(8, 8, 10), Bright(8, 8, 40),
                           Settings(100, 5, 17, 6, true, loaded), map),
              (MotionResult{0, 316}));
}

// Frames of a real encoder: a white box moving over a grey scene, and the same scene still.
class DetectMotionFfmpegTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ffmpeg_ = QStandardPaths::findExecutable("ffmpeg");
        if (ffmpeg_.isEmpty()) GTEST_SKIP() << "ffmpeg is not installed";
    }

    // Quarter-size colour decodes of every frame, in order: a white 40 x 40 box at (x, 80)
    // over a grey 320 x 240 scene, 5 frames a second for 3 s. (drawbox cannot move its box:
    // its "t" is the line thickness, so the box is an overlay.)
    std::vector<QImage> Frames(const std::string& name, const QString& x) {
        const fs::path folder = dir_.path() / name;
        fs::create_directories(folder);
        vdl::testing::PeerProcess p(
            ffmpeg_.toStdString(),
            {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
             "color=c=gray:s=320x240:r=5[bg];color=c=white:s=40x40:r=5[fg];[bg][fg]overlay=x=" +
                 x.toStdString() + ":y=80",
             "-t", "3", "-q:v", "3", "-f", "image2", (folder / "f%03d.jpg").string()});
        EXPECT_TRUE(p.WaitFinished(std::chrono::seconds(20)));
        EXPECT_EQ(p.ExitCode(), 0);
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        std::vector<QImage> frames;
        for (const fs::path& f : files) {
            std::ifstream in(f, std::ios::binary);
            const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), {}};
            frames.push_back(DecodeQuarter(data, false));
        }
        return frames;
    }

    QString ffmpeg_;
    vdl::testing::TempDir dir_;
};

TEST_F(DetectMotionFfmpegTest, MovingBoxIsMotionAndStillSceneIsNot) {
    const auto moving = Frames("moving", "t*40");
    const auto still = Frames("still", "40");
    ASSERT_GE(moving.size(), 10u);
    ASSERT_EQ(still.size(), moving.size());
    ASSERT_EQ(moving[0].size(), QSize(80, 60));

    const CameraMotionSettings plain = Settings(2);
    // The mask covers the box's path (rows 70..130 of the 320 x 240 mask).
    QImage m = Solid(320, 240, 255, 255, 255);
    Paint(m, 0, 70, 320, 60, 255, 0, 0);
    const CameraMotionSettings masked = Settings(2, 5, 17, 6, true, Shared(m));
    // A tripwire down the picture at x 60..63. The box (x = 40 t .. 40 t + 40) crosses it
    // with its leading edge near t = 0.5 s and its trailing edge near t = 1.5 s; in between
    // and afterwards nothing changes on the wire.
    QImage w = Solid(320, 240, 255, 255, 255);
    Paint(w, 60, 0, 4, 240, 255, 0, 0);
    const CameraMotionSettings wired = Settings(2, 5, 17, 6, false, nullptr, Shared(w));

    BlockMap map;
    int tripped = 0, quiet_wire = 0;
    for (std::size_t i = 1; i < moving.size(); ++i) {
        const MotionResult r = DetectMotion(moving[i - 1], moving[i], plain, map);
        EXPECT_TRUE(r.Detected()) << "frame " << i << " score " << r.score;
        EXPECT_TRUE(std::any_of(map.Bytes().begin(), map.Bytes().end(), [](auto b) { return b; }));
        EXPECT_FALSE(DetectMotion(moving[i - 1], moving[i], masked, map).Detected()) << i;
        EXPECT_EQ(DetectMotion(still[i - 1], still[i], plain, map), (MotionResult{})) << i;
        EXPECT_FALSE(DetectTripwire(still[i - 1], still[i], wired).Detected()) << i;
        const MotionResult t = DetectTripwire(moving[i - 1], moving[i], wired);
        (t.Detected() ? tripped : quiet_wire)++;
    }
    // The box's edges pass the wire during part of the clip only.
    EXPECT_GT(tripped, 0);
    EXPECT_GT(quiet_wire, 0);
}

}  // namespace
}  // namespace vdl::analysis
