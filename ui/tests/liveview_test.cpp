/*
 * Checks how camera frames and picture files end up as a picture, labels and thumbnails. Each test
 * begins with Make, which loads the cameras and joins view, grid and router. Frames then go in
 * through the router, which updates the view, the thumbnail or both; other tests call the view or
 * the grid directly. Frames count cameras from 0, but CurrentCamera, the grid and its signal count
 * from 1, and CurrentCamera 0 means no camera. Equal cacheKey values show that two QImages share
 * one picture, so a needless copy or conversion is caught.
 */
#include "ui/liveview/liveview.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>

#include "engine/camera/framejpeg.h"
#include "engine/streams/picturepool.h"
#include "engine/tests/decodedclip.h"
#include "platform/error.h"
#include "platform/jpeg.h"
#include "ui/grid/cameragrid.h"
#include "ui/liveview/ledgauge.h"
#include "ui/liveview/liveframerouter.h"
#include "ui/liveview/timagex.h"
#include "ui/liveview/zoomgeometry.h"
#include "ui/tests/uicamerafixture.h"

namespace {

using namespace std::chrono_literals;
using namespace vdl::ui;
using vdl::platform::VdlError;
using vdl::ui::testing::CameraFixture;
using vdl::ui::testing::Frame;
using vdl::ui::testing::Solid;

class LiveViewTest : public CameraFixture {
  protected:
    void Make(const std::vector<std::string>& names) {
        Load(names);
        live_ = std::make_unique<LiveView>(context_, *manager_);
        // The fit and stretch sizes come from the scroll box, so the view gets a fixed size and is
        // shown before a test reads Box().
        live_->resize(860, 700);
        live_->show();
        grid_ = std::make_unique<CameraGrid>(context_, *manager_);
        grid_->SetColCount(2);
        grid_->SizeThumbnailRows();
        grid_->SetLiveView(live_.get());
        router_ = std::make_unique<LiveFrameRouter>(context_, *manager_, clock_);
        router_->SetLiveView(live_.get());
        router_->SetCameraGrid(grid_.get());
        QObject::connect(grid_.get(), &CameraGrid::ThumbnailInvalidated,
                         [this](int n) { invalidated_.push_back(n); });
    }
    // The viewport is the area inside the scroll box's frame, the same area the expected zoom
    // sizes are worked out from.
    QSize Box() const { return live_->ScrollBox().viewport()->size(); }
    TImagex& Image() { return live_->PictureControl(); }
    // findChild gives null for an unknown name, so the name must be the object name of a label
    // inside the view.
    QString Label(const char* name) { return live_->findChild<QLabel*>(name)->text(); }

    // Members are destroyed in reverse order: the router goes before the grid and the view whose
    // pointers it was given, and the grid before the view.
    std::unique_ptr<LiveView> live_;
    std::unique_ptr<CameraGrid> grid_;
    std::unique_ptr<LiveFrameRouter> router_;
    std::vector<int> invalidated_;
};

TEST_F(LiveViewTest, CurrentCameraFramesRepaintTheLiveView) {
    Make({"A", "B"});
    context_.CurrentCamera = 1;
    live_->SetZoom(4);
    const auto frame = Frame(0, Solid(640, 480, QColor(0, 0, 200)), "/tmp/lastpic.jpg");
    const int frames = context_.FrameCount.load();
    router_->FrameArrived(frame);
    EXPECT_EQ(context_.FrameCount.load(), frames + 1);
    EXPECT_EQ(live_->PictureKind(), kPictureLive);
    EXPECT_EQ(Image().size(), QSize(640, 480));
    EXPECT_TRUE(Image().isVisibleTo(live_.get()));
    EXPECT_EQ(Label("Label43"), "Koko 640 x 480 ");
    EXPECT_EQ(Label("Label32"), " (100%)");
    const QColor shown(Image().Canvas().pixel(320, 240));
    // Loose bounds allow small colour shifts, yet swapped red and blue would fail, as the source
    // is 0, 0, 200.
    EXPECT_LT(shown.red(), 30);
    EXPECT_GT(shown.blue(), 170);
    EXPECT_EQ(invalidated_, (std::vector<int>{1}));
}

TEST_F(LiveViewTest, OtherCamerasOnlyRefreshTheirThumbnailOnceASecond) {
    Make({"A", "B"});
    context_.CurrentCamera = 1;
    router_->FrameArrived(Frame(0, Solid(320, 240, Qt::green)));
    const QImage before = Image().Picture();
    // The current camera's own frame has already asked for a thumbnail, so the list is emptied to
    // leave only camera 2's requests.
    invalidated_.clear();

    const auto other = Frame(1, Solid(640, 480, Qt::red));
    for (int i = 0; i < 5; ++i) {
        router_->FrameArrived(other);
        clock_.Advance(300ms);
    }
    // At 0 and 1.2 s; not at 0.3, 0.6, 0.9 or 1.5 s.
    EXPECT_EQ(invalidated_, (std::vector<int>{2, 2}));
    EXPECT_EQ(Image().Picture().cacheKey(), before.cacheKey());
    EXPECT_EQ(Label("Label43"), "Koko 320 x 240 ");

    // Another page: the current camera's frames do not reach the live view either.
    router_->VisiblePage = [] { return std::optional<MainPage>(MainPage::Recordings); };
    // A size not used before, so the label would change if this frame got through.
    router_->FrameArrived(Frame(0, Solid(800, 600, Qt::green)));
    EXPECT_EQ(Label("Label43"), "Koko 320 x 240 ");
}

TEST_F(LiveViewTest, MultiCameraPageSkipsFramesBeforeTheThumbnail) {
    Make({"A", "B"});
    context_.CurrentCamera = 1;
    router_->VisiblePage = [] { return std::optional<MainPage>(MainPage::MultiCamera); };
    router_->SkipCount = [] { return 2; };
    const auto other = Frame(1, Solid(64, 48, Qt::red));
    for (int i = 0; i < 3; ++i) {
        router_->FrameArrived(other);
        // Two seconds are longer than the thumbnail's one-second limit, so the skip count alone
        // decides: with 2, the first and second frames are dropped and the third passes.
        clock_.Advance(2s);
    }
    EXPECT_EQ(invalidated_, (std::vector<int>{2}));  // only the third frame
}

TEST_F(LiveViewTest, ZoomAndFitSizes) {
    Make({"A"});
    // Odd sizes show the rounding: a quarter of 641 x 481 is cut down to 160 x 120.
    live_->ShowPicture({Solid(641, 481, Qt::gray), {}}, kPictureFile, false, false, false);
    live_->SetZoom(1);
    EXPECT_EQ(Image().size(), QSize(160, 120));
    EXPECT_FALSE(live_->findChild<QWidget*>("SpeedButton34")->isEnabled());
    live_->SetZoom(0);  // ignored
    EXPECT_EQ(live_->ZoomMode(), 1);

    live_->SetZoom(kZoomFit);  // smaller than the box: own size, centred, with bevels
    EXPECT_EQ(Image().size(), QSize(641, 481));
    EXPECT_EQ(Image().pos(), CentredOrigin(Box(), {641, 481}));
    EXPECT_TRUE(live_->findChild<QWidget*>("Bevel8")->isVisibleTo(live_.get()));
    live_->SetZoom(kZoomStretch);
    EXPECT_EQ(Image().size(), *ZoomTargetSize({641, 481}, kZoomStretch, Box()));
    // The line above compares with the same function the zoom rules use; this one checks
    // separately that the picture really grew.
    EXPECT_GT(Image().width(), 641);
}

// Selecting a camera and zooming decode the frame no larger than it is shown: a quarter-size
// decode at 25 %, the whole frame at 100 %; the label still gives the frame's own size, and the
// clipboard gets the whole frame.
TEST_F(LiveViewTest, SelectionAndZoomDecodeAtTheShownScale) {
    Make({"A"});
    // Set before the selection, so the very first decode is already the small one: 640 x 480 at a
    // quarter is 160 x 120.
    live_->SetZoom(1);
    const QImage full = Solid(640, 480, QColor(0, 0, 200));
    manager_->CameraByIndex(1)->SetLastFrame(
        std::make_shared<const std::vector<std::uint8_t>>(vdl::platform::EncodeJpeg(full, 90)));
    grid_->SelectCamera(1);
    EXPECT_EQ(live_->CurrentPicture().image.size(), QSize(160, 120));
    EXPECT_EQ(live_->CurrentPicture().full, QSize(640, 480));
    EXPECT_EQ(Image().size(), QSize(160, 120));
    EXPECT_EQ(Label("Label43"), "Koko 640 x 480 ");
    const QColor shown(Image().Canvas().pixel(80, 60));
    EXPECT_GT(shown.blue(), 170);

    // The quarter-size picture lacks the detail for 100 %, so zooming in has to decode the stored
    // JPEG again.
    live_->SetZoom(4);
    EXPECT_EQ(live_->CurrentPicture().image.size(), QSize(640, 480));
    EXPECT_EQ(Image().size(), QSize(640, 480));

    live_->SetZoom(2);
    EXPECT_EQ(live_->CurrentPicture().image.size(), QSize(320, 240));
    // Copied at half size on purpose: the clipboard must get 640 x 480 although the view holds
    // only 320 x 240.
    live_->CopyPicturetoClipboard1Click();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(640, 480));
}

// A stream's frames reach the live view made by the decoder's frame at the very size the view
// shows them (1/1, 1/2 and the odd size of a stretched box): the control paints that picture
// as it is, shared with every other view of the size; the main thread converts no full-size
// picture for it, and the pictures' buffers come back frame after frame.
TEST_F(LiveViewTest, StreamFramesArePaintedAsMadeForTheShownSize) {
    Make({"A"});
    live_->resize(861, 703);
    context_.CurrentCamera = 1;
    const QSize full(1920, 1080);
    for (const int zoom : {kZoomActual, 2, kZoomStretch}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        live_->SetZoom(zoom);
        // Each zoom gets its own six frames, as the loop below gives them up one by one.
        auto frames = vdl::engine::testkit::DecodeClip(
            vdl::engine::testkit::MovingClip(Temp(), 1920, 1080, 6));
        ASSERT_EQ(frames.size(), 6u);
        const auto shown = ZoomTargetSize(full, zoom, Box());
        ASSERT_TRUE(shown);
        // Both counters are compared as differences, since decoding and earlier zoom steps may
        // already have raised them.
        const auto full_before = vdl::engine::streams::FullConversions();
        const auto allocations_before = vdl::engine::streams::PicturePool::AllAllocations();
        for (auto& decoded : frames) {
            vdl::engine::CameraFrame frame;
            frame.index = 0;
            frame.picture = decoded.Quarter();
            frame.decoded = std::make_shared<const vdl::engine::FrameJpeg>(decoded, 90);
            // Drops the list's hold on the frame, so its buffers can come back once the view moves
            // on. With all six frames held, their pictures could not share the few buffers allowed
            // below.
            decoded = {};
            router_->FrameArrived(frame);
            // repaint draws at once instead of waiting for the event loop, so a conversion made
            // while painting is counted too.
            Image().repaint();
            EXPECT_EQ(Image().size(), *shown);
            // Asking the frame again for the same size must give the very picture the control
            // holds; a second conversion would have another key.
            EXPECT_EQ(Image().Picture().cacheKey(),
                      frame.decoded->Frame().Shown(*shown).cacheKey());
            EXPECT_EQ(Label("Label43"), "Koko 1920 x 1080 ");
        }
        // The view holds the last picture and the one before it may still be in flight.
        EXPECT_LE(vdl::engine::streams::PicturePool::AllAllocations() - allocations_before, 3u);
        EXPECT_EQ(vdl::engine::streams::FullConversions(), full_before);
    }
}

// Selecting a camera whose last frame arrived decoded, and every zoom change after, show the
// picture made for the shown size by the frame's own one pass (the very picture the other
// views of that size share): the main thread converts no full-size picture for it.
TEST_F(LiveViewTest, ZoomAndSelectionTakeTheShownPictureOfADecodedFrame) {
    Make({"A", "B"});
    live_->resize(861, 703);
    auto frames =
        vdl::engine::testkit::DecodeClip(vdl::engine::testkit::MovingClip(Temp(), 1920, 1080, 1));
    ASSERT_EQ(frames.size(), 1u);
    const auto decoded = std::make_shared<const vdl::engine::FrameJpeg>(frames[0], 90);
    // The frame is placed straight on the camera, without the router, so the view can find it only
    // through the selection.
    manager_->CameraByIndex(1)->SetLastDecoded(decoded);
    const QSize full(1920, 1080);
    const auto full_before = vdl::engine::streams::FullConversions();
    live_->SetZoom(2);
    grid_->SelectCamera(1);
    // The first step repeats the zoom already set, so it checks the picture that the selection
    // itself brought up.
    for (const int zoom : {2, kZoomActual, kZoomStretch, kZoomFit, kZoomSmallest}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        live_->SetZoom(zoom);
        const auto shown = ZoomTargetSize(full, zoom, Box());
        ASSERT_TRUE(shown);
        EXPECT_EQ(live_->CurrentPicture().full, full);
        EXPECT_EQ(live_->CurrentPicture().image.cacheKey(),
                  decoded->Frame().Shown(*shown).cacheKey());
        EXPECT_EQ(Image().size(), *shown);
        EXPECT_EQ(Label("Label43"), "Koko 1920 x 1080 ");
    }
    EXPECT_EQ(vdl::engine::streams::FullConversions(), full_before);
}

TEST_F(LiveViewTest, ATinyBoxPaintsNothing) {
    Make({"A"});
    live_->ScrollBox().setFixedSize(8, 8);  // a scroll box without an inside
    live_->ShowPicture({Solid(640, 480, Qt::gray), {}}, kPictureFile, false, false, false);
    EXPECT_FALSE(Image().isVisibleTo(live_.get()));
    // With no room to draw, the control is hidden and also shrinks to nothing, rather than keeping
    // the picture's 640 x 480.
    EXPECT_EQ(Image().size(), QSize(0, 0));
}

TEST_F(LiveViewTest, CaptionIsDrawnOnACopyNeverOnTheSharedFrame) {
    Make({"A"});
    context_.CurrentCamera = 1;
    // The settings are copied, changed and set back as a whole; the shared object is not edited in
    // place.
    auto captions = *context_.CaptionSettings.Get();
    captions.SetCaptionOn(true);
    captions.SetTemplate("KAMERA <CAMNAME>");
    context_.CaptionSettings.Set(captions);
    live_->SetZoom(4);
    const auto frame = Frame(0, Solid(320, 240, QColor(128, 128, 128)));
    // A deep copy, so that pixels written straight into the frame's own buffer would show up in
    // the comparison.
    const QImage quarter_before = frame.picture.copy();
    router_->FrameArrived(frame);
    // The decoded frame every view shares is untouched; the shown picture has the caption.
    const QImage shared = live_->Decoded().Picture(frame, 1);
    EXPECT_EQ(shared.cacheKey(), live_->CurrentPicture().image.cacheKey());
    EXPECT_EQ(frame.picture, quarter_before);
    // Both pictures are brought to one pixel format, so that the comparison is about their content
    // and not their layout.
    const QImage plain = shared.convertToFormat(QImage::Format_RGB32);
    const QImage shown = Image().Picture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), plain.size());
    EXPECT_NE(shown, plain);
    // The shared decode is still the plain grey frame.
    int lit = 0;
    // Counts pixels whose grey is more than 8 away from 128, so 120 to 136 pass as small coding
    // losses while caption text would not.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) lit += std::abs(qGray(plain.pixel(x, y)) - 128) > 8;
    EXPECT_EQ(lit, 0);
}

TEST_F(LiveViewTest, TurnedMotionFramesAndBannerAreDrawn) {
    Make({"A"});
    live_->SetZoom(4);
    vdl::analysis::BlockMap map;
    map.Set(0, 0);  // top left of the camera's own frame
    // The banner checked at the end depends on this flag.
    Camera(1).ConnectionLost = true;
    live_->ShowPictureMotion({Solid(320, 240, Qt::black), {}}, kPictureLive, 40, map, true, true,
                             false);
    const QImage canvas = Image().Canvas();
    // Turned, the cell is framed at the bottom right.
    EXPECT_EQ(QColor(canvas.pixel(280, 239)), QColor(Qt::red));
    // Inside the cell the picture stays black: only the outline is drawn. The next check shows
    // that nothing is drawn at the cell's unturned place.
    EXPECT_EQ(QColor(canvas.pixel(300, 220)), QColor(Qt::black));
    EXPECT_EQ(QColor(canvas.pixel(0, 0)), QColor(Qt::black));
    // The no-connection banner at 10,150.
    EXPECT_EQ(QColor(canvas.pixel(12, 152)), QColor(255, 0, 0));
}

TEST_F(LiveViewTest, LoadPictureFileOnlyTakesJpegs) {
    Make({"A"});
    const auto dir = Temp();
    const auto good = (dir / "kuva.JPG").string();
    {
        const auto bytes = vdl::platform::EncodeJpeg(Solid(200, 100, Qt::white), 90);
        std::ofstream(good, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::ofstream(dir / "rikki.jpg") << "ei kuva";
    }
    // No such file exists, yet the answer is false and not an exception: the extension is judged
    // before the file is opened.
    EXPECT_FALSE(live_->LoadPictureFile((dir / "kuva.png").string(), true));
    EXPECT_EQ(live_->PictureKind(), kPictureNone);
    // With a fitting extension, a file that cannot be decoded and one that is missing both throw.
    EXPECT_THROW(live_->LoadPictureFile((dir / "rikki.jpg").string(), true), VdlError);
    EXPECT_THROW(live_->LoadPictureFile((dir / "puuttuu.jpg").string(), true), VdlError);
    // The upper-case extension of kuva.JPG is accepted as well.
    EXPECT_TRUE(live_->LoadPictureFile(good, true));
    EXPECT_EQ(live_->PictureKind(), kPictureFile);
    EXPECT_EQ(live_->CurrentPictureFile(), good);
    EXPECT_EQ(Label("Label43"), "Koko 200 x 100 ");
}

TEST_F(LiveViewTest, SavingAppendsJpgOnlyToANameWithoutExtension) {
    Make({"A"});
    // Nothing has been shown yet, so there is no picture to save and the call throws.
    EXPECT_THROW(live_->SaveShownPicture((Temp() / "tyhja").string()), VdlError);
    live_->SetZoom(4);
    live_->ShowPicture({Solid(64, 48, Qt::blue), {}}, kPictureFile, false, false, false);
    // The dot in the folder's name must not pass for an extension: "kuva" inside it still gets
    // ".jpg".
    const auto folder = Temp() / "kuvat.2024";
    std::filesystem::create_directories(folder);
    const struct {
        std::string given, written;
    } cases[] = {
        {(folder / "kuva").string(), (folder / "kuva.jpg").string()},
        {(folder / "kuva.jpeg").string(), (folder / "kuva.jpeg").string()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(live_->SaveShownPicture(c.given), c.written);
        // Read back strictly as JPEG, so a file with the right name but another format would give
        // an empty size.
        const QImage saved(QString::fromStdString(c.written), "JPG");
        EXPECT_EQ(saved.size(), QSize(64, 48));
    }
}

TEST_F(LiveViewTest, MotionGaugeMarksAreFourTimesTheThreshold) {
    Make({"A"});
    context_.CurrentCamera = 1;
    auto record = *Camera(1).Settings();
    // The second value is the threshold the marks follow: 4 x 7 = 28 for both, while the level of
    // 40 reaches the gauge unscaled.
    record.SetMotionSettings({3, 7, 10});
    Camera(1).ReplaceSettings(record);
    Camera(1).RefreshMotionSettings();
    live_->MotionGauge(true, 40);
    EXPECT_EQ(live_->Gauge().Value(), 40);
    EXPECT_EQ(live_->Gauge().Mark1(), 28);
    EXPECT_EQ(live_->Gauge().Mark2(), 28);
    // Camera 1 still has its threshold of 7, so a mark of 20 (4 x 5) shows that its settings are
    // no longer used.
    context_.CurrentCamera = 0;  // no camera: the default threshold 5
    live_->MotionGauge(true, 0);
    EXPECT_EQ(live_->Gauge().Mark1(), 20);
}

}  // namespace
