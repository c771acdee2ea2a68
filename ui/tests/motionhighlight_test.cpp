// "Korosta Liike" on the live picture of a running station: a camera in motion mode watches a
// scene of ffmpeg's making where one white square slides along a band of a grey picture. With
// the button down the shown picture carries red frames on the cells the square changed, and
// nowhere else; with it up, no frames at all.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QAction>
#include <QColor>
#include <QImage>
#include <QToolButton>

#include "engine/camera/recordingwindow.h"
#include "engine/camera/tstreamthread.h"
#include "engine/camera/twebcamsettings.h"
#include "engine/manager/webcamsdef.h"
#include "testing/localpeers.h"
#include "ui/liveview/liveview.h"
#include "ui/liveview/timagex.h"
#include "ui/tests/alarmstationfixture.h"
#include "ui/tsupamain.h"

namespace {

using namespace std::chrono_literals;
using vdl::ui::testkit::WaitUntil;

// 320 x 240 grey; a 40 x 40 white square at y 96 moves 16 pixels right each frame (wrapping
// at 280), so it always sits on whole 8 x 8 motion cells (cell size 2 of a quarter picture).
constexpr int kBandTop = 96;
constexpr int kBandBottom = 136;  // first row below the square
constexpr int kSide = 40;
const char* const kScene =
    "color=c=0x606060:size=320x240:rate=10[bg];color=c=white:size=40x40:rate=10[sq];"
    "[bg][sq]overlay=x='mod(n*16,280)':y=96";

bool Red(QRgb p) {
    return qRed(p) >= 200 && qGreen(p) <= 80 && qBlue(p) <= 80;
}

struct Frames {
    int red = 0;              // red pixels
    int red_outside = 0;      // of them, outside the cells the square left or entered
    int red_on_square = 0;    // of them, on the square as shown
    std::optional<int> left;  // the square's left edge as shown
};

// The red pixels of one shown picture against where the square is: a frame may sit on the
// square or on the cells it left, up to 16 pixels behind it. Just after a wrap the cells it
// left are at the far right; then only the band is checked.
Frames Measure(const QImage& shown) {
    Frames f;
    const int middle = kBandTop + 20;  // inside a cell: no frame line on it
    for (int x = 0; x < shown.width(); ++x) {
        const QColor c(shown.pixel(x, middle));
        if (c.red() > 200 && c.green() > 200 && c.blue() > 200) {
            f.left = x;
            break;
        }
    }
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (!Red(shown.pixel(x, y))) continue;
            ++f.red;
            const bool band = y >= kBandTop && y < kBandBottom;
            bool near = band;
            if (band && f.left && *f.left >= 16) near = x >= *f.left - 16 && x < *f.left + kSide;
            if (!near) ++f.red_outside;
            if (band && f.left && x >= *f.left && x < *f.left + kSide) ++f.red_on_square;
        }
    }
    return f;
}

class MotionHighlightTest : public vdl::ui::testkit::AlarmStationTest {
  protected:
    // The picture the live view shows next: a new frame, painted at 100 %.
    QImage NextShown(vdl::ui::TImagex& image) {
        const qint64 before = image.Picture().cacheKey();
        if (!WaitUntil([&] { return image.Picture().cacheKey() != before; }, 20s)) return {};
        return image.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(MotionHighlightTest, CheckedFramesOnlyTheMovingCellsUncheckedNone) {
    const int port = vdl::testing::FreeLocalPort();
    vdl::testing::FfmpegMjpegServer server(
        port, vdl::testing::FfmpegMjpegServer::Options{.restart = true, .scene = kScene});
    ASSERT_TRUE(server.Started());
    auto record = vdl::engine::twebcamsettings::DefaultSettings("Piha");
    record.SetAddress("127.0.0.1:" + std::to_string(port));
    record.SetStreamPath("video.mjpg");
    record.SetConnectionType(0);
    record.SetRecordMode(vdl::engine::kModeMotion);
    ASSERT_TRUE(vdl::engine::WebcamsDef::InFolder(Home()).Append(record).has_value());

    vdl::ui::StationOptions options = WindowOptions();
    options.factory = vdl::engine::tstreamthread::Factory();
    vdl::ui::Tsupamain window(std::move(options), prompter_);
    ASSERT_TRUE(window.InitSystem());
    window.station().Timer3Timer();
    auto* showmotion = window.findChild<QToolButton*>("showmotion");
    ASSERT_NE(showmotion, nullptr) << "no \"Korosta Liike\" beside the picture's controls";
    EXPECT_EQ(showmotion->text(), "Korosta Liike");
    EXPECT_TRUE(showmotion->isCheckable());
    EXPECT_FALSE(showmotion->isChecked());
    window.findChild<QToolButton*>("SpeedButton35")->click();  // "Oikea koko": 100 %
    window.findChild<QAction*>("Startallwebcams1")->trigger();
    auto& image = *window.findChild<vdl::ui::TImagex*>("Image1a");
    auto& live = *window.findChild<vdl::ui::LiveView*>();
    ASSERT_TRUE(WaitUntil([&] { return live.PictureKind() == vdl::ui::kPictureLive; }, 60s));

    // Up: the square moves, nothing is framed.
    for (int i = 0; i < 5; ++i) {
        const QImage shown = NextShown(image);
        ASSERT_EQ(shown.size(), QSize(320, 240));
        const Frames f = Measure(shown);
        ASSERT_TRUE(f.left.has_value()) << "no square in the shown picture";
        EXPECT_EQ(f.red, 0) << "frame " << i;
    }

    // Down, as the operator clicks it: the cells the square changed are framed, only them.
    showmotion->click();
    ASSERT_TRUE(showmotion->isChecked());
    int framed = 0;
    int on_square = 0;
    for (int i = 0; i < 8; ++i) {
        const QImage shown = NextShown(image);
        ASSERT_FALSE(shown.isNull());
        const Frames f = Measure(shown);
        EXPECT_EQ(f.red_outside, 0) << "frame " << i << ": square at " << f.left.value_or(-1);
        if (f.red > 0) ++framed;
        if (f.red_on_square > 0) ++on_square;
    }
    // The first frame after the click may still be one the camera compared before.
    EXPECT_GE(framed, 6);
    EXPECT_GE(on_square, 6);

    // Up again: the frames go with the next picture.
    showmotion->click();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Measure(NextShown(image)).red, 0) << "frame " << i;
    window.station().Commands().StopAllCameras();
}

}  // namespace
