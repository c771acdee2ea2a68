/*
 * Shows a camera's picture or a picture file in a zoomable scroll area, under a strip of controls
 * with a motion gauge. Live frames, given pictures and files all end in Paint, which works out the
 * target size from the full size, zoom_ and the box, applies caption and enhancement, and hands a
 * scene to image_. current_ and kind_ remember what was painted last, so that Redisplay can paint
 * it again after a change of zoom or of a switch. The gauge is fed separately, by MotionGauge or
 * by the comparison of two loaded files.
 */
#include "ui/liveview/liveview.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/motiondetection.h"
#include "engine/helpers/captions.h"
#include "engine/helpers/pictures.h"
#include "engine/settings/tmaincontext.h"
#include "engine/camera/twebcam.h"
#include "engine/manager/twebcammanager.h"
#include "platform/error.h"
#include "platform/jpeg.h"
#include "ui/liveview/ledgauge.h"
#include "ui/liveview/motionrects.h"
#include "ui/liveview/timagex.h"
#include "ui/liveview/zoomgeometry.h"

namespace vdl::ui {

namespace {

using vdl::platform::VdlError;

QToolButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(text);
    return b;
}

QFrame* Bevel(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameStyle(QFrame::Box | QFrame::Raised);
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    f->hide();
    return f;
}

// Ignores case, so "a.JPG" and "a.jpg" both pass; "jpg" alone is too short.
bool EndsWithJpg(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == ".JPG";
}

}  // namespace

LiveView::LiveView(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager& manager,
                   QWidget* parent)
    : QWidget(parent), context_(context), manager_(manager) {
    setObjectName("TabSheet11");
    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 2, 2, 2);
    label43_ = new QLabel(strip);
    label43_->setObjectName("Label43");
    label32_ = new QLabel(QString::fromStdString(ZoomLabel(zoom_)), strip);
    label32_->setObjectName("Label32");
    zoom_in_ = Button(strip, "SpeedButton33", "Lähennä");
    zoom_out_ = Button(strip, "SpeedButton34", "Loitonna");
    auto* actual = Button(strip, "SpeedButton35", "Oikea koko");
    auto* stretch = Button(strip, "SpeedButton36", "Venytä");
    auto* fit = Button(strip, "SpeedButton1", "Sovita");
    enhance_ = Button(strip, "ToolButton7", "Kuvanparannus");
    enhance_->setCheckable(true);
    showmotion_ = Button(strip, "showmotion", "Korosta Liike");
    showmotion_->setCheckable(true);
    gauge_ = new LedGauge(strip);
    for (QWidget* w : std::initializer_list<QWidget*>{label43_, label32_, zoom_in_, zoom_out_,
                                                      actual, stretch, fit, enhance_,
                                                      showmotion_}) {
        row->addWidget(w);
    }
    row->addWidget(gauge_, 1);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("ScrollBox1");
    // The content keeps the size Paint gives it; a resizable widget would be fitted to the
    // viewport instead.
    scroll_->setWidgetResizable(false);
    scroll_->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget;
    content_->setObjectName("ScrollBox1Content");
    // Siblings made later lie on top: the outer bevel is lowest, then the inner one, then the
    // picture.
    bevel9_ = Bevel(content_, "Bevel9");
    bevel8_ = Bevel(content_, "Bevel8");
    image_ = new TImagex(content_);
    image_->setObjectName("Image1a");
    image_->SetStretch(true);
    // Zero width means that nothing is shown, which SaveShownPicture tests for.
    image_->resize(0, 0);
    image_->hide();
    scroll_->setWidget(content_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(strip);
    column->addWidget(scroll_, 1);

    connect(zoom_in_, &QToolButton::clicked, this, [this] { ZoomButton(ZoomIn(zoom_)); });
    connect(zoom_out_, &QToolButton::clicked, this, [this] { ZoomButton(ZoomOut(zoom_)); });
    connect(actual, &QToolButton::clicked, this, [this] { ZoomButton(kZoomActual); });
    connect(stretch, &QToolButton::clicked, this, [this] { ZoomButton(kZoomStretch); });
    connect(fit, &QToolButton::clicked, this, [this] { ZoomButton(kZoomFit); });
    // Uses clicked, which a setChecked from code does not emit, so SetEnhancerButton neither
    // writes EnhanceOn nor repaints. The motion switch below uses toggled and reacts to both.
    connect(enhance_, &QToolButton::clicked, this, [this] { ToolButton7Click(); });
    enhance_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(enhance_, &QToolButton::customContextMenuRequested, this, [this] {
        if (EnhanceSettings) EnhanceSettings(*enhance_);
    });
    // Unchecked, the frames go at once, also from the picture of a camera that has stopped;
    // checked, the next frame of the camera brings its cells.
    connect(showmotion_, &QToolButton::toggled, this, [this] { Redisplay(); });
}

LiveView::~LiveView() = default;

QSize LiveView::BoxSize() const {
    return scroll_->viewport()->size();
}

const vdl::engine::twebcam* LiveView::CurrentCamera() const {
    return manager_.CameraByIndex(context_.CurrentCamera.load());
}

void LiveView::HideBevels() {
    bevel8_->hide();
    bevel9_->hide();
}

// The buttons ask Gate first; SetZoom does not, so code can set the zoom without it.
void LiveView::ZoomButton(int mode) {
    if (!Gate()) return;
    SetZoom(mode);
}

// An unknown mode changes nothing. zoom_ is stored before Redisplay because Paint and
// CameraPicture compute the target size from it.
void LiveView::SetZoom(int mode) {
    if (!IsZoomMode(mode)) return;
    zoom_ = mode;
    Redisplay();
    label32_->setText(QString::fromStdString(ZoomLabel(mode)));
    zoom_out_->setEnabled(mode != kZoomSmallest);
    zoom_in_->setEnabled(mode != kZoomLargest);
}

void LiveView::ShowFrame(const vdl::engine::CameraFrame& frame, const vdl::engine::twebcam& camera,
                         const vdl::analysis::BlockMap* map, int block_size) {
    const auto full = DecodedFrames::FullSize(frame);
    // Without a size or a target the view keeps the picture it had.
    if (!full) return;
    const auto target = ZoomTargetSize(*full, zoom_, BoxSize());
    if (!target) return;
    // Made for the shown size (a JPEG at the smallest decode that covers it); shared with
    // every other view of that size.
    const QImage image = decoded_.ForShown(frame, *target);
    const bool turned = camera.Settings()->Turn();
    const bool lost = camera.ConnectionLost.load();
    // The full size goes along with the decode. Paint then arrives at the same target, although
    // the image itself may be smaller than the frame.
    Paint(FramePicture{image, *full}, kPictureLive, turned, lost, false, map, block_size);
}

void LiveView::ShowPicture(const FramePicture& picture, int kind, bool turned, bool connection_lost,
                           bool force) {
    Paint(picture, kind, turned, connection_lost, force, nullptr, 0);
}

void LiveView::ShowPictureMotion(const FramePicture& picture, int kind, int block_size,
                                 const vdl::analysis::BlockMap& map, bool turned,
                                 bool connection_lost, bool force) {
    Paint(picture, kind, turned, connection_lost, force, &map, block_size);
}

// turned is read and written: when the caption forces a real turn of the pixels, it is cleared so
// that the scene does not turn them back.
QImage LiveView::PrepareCaption(QImage image, bool& turned) const {
    const auto settings = context_.CaptionSettings.Get();
    if (!settings->CaptionOn()) return image;
    // The caption must read upright: a turned picture is turned first and then painted as is.
    if (turned) {
        image = vdl::engine::RotatePicture(image, 1);
        turned = false;
    }
    // With no current camera the template is expanded with empty name and address and a time of 0.
    std::string name, address;
    double time = 0;
    if (const auto* camera = CurrentCamera()) {
        const auto record = camera->Settings();
        name = record->Name();
        address = record->Address();
        time = camera->LastFrameTime.load();
    }
    // `image` shares its pixels with the frame the other views show; painting on it makes it
    // a picture of its own first, so the caption never lands on the shared frame.
    image.detach();
    vdl::engine::drawcaption(
        image, vdl::engine::expandcaption(settings->Template(), name, address, time), *settings);
    return image;
}

// Takes turned by value and lets PrepareCaption change it. Layout is redone just when the size
// changed, the picture was hidden or the caller forces it; the scene is replaced each time a
// target size exists.
void LiveView::Paint(const FramePicture& picture, int kind, bool turned, bool connection_lost,
                     bool force, const vdl::analysis::BlockMap* map, int block_size) {
    if (picture.image.isNull()) {
        ClearPicture();
        return;
    }
    // A 1920 x 1080 frame decoded at 960 x 540 is still zoomed and labelled as 1920 x 1080. A
    // caller that gives no full size gets the image's own.
    const QSize full = picture.full.isEmpty() ? picture.image.size() : picture.full;
    if (full.width() <= 0 || full.height() <= 0) return;
    const auto target = ZoomTargetSize(full, zoom_, BoxSize());
    if (!target) return;
    // Kept before caption and enhancement, so a repaint starts from the plain picture and does not
    // put a second caption on the first.
    current_ = FramePicture{picture.image, full};

    // Remembered before PrepareCaption can clear the flag: the block map is not turned along with
    // the pixels, so its rectangles still need to know of the turn.
    const bool motion_turned = turned;
    QImage image = PrepareCaption(picture.image, turned);

    // Ordinary frames of an unchanged size leave this false, and the user's scroll position
    // survives them.
    const bool changed = force || image_->size() != *target || image_->isHidden();
    // On an inactive page the state is still brought up to date, but nothing is shown. The hidden
    // picture counts as changed at the next call, so the layout is redone when the page is back.
    if (!page_active_) {
        image_->hide();
        HideBevels();
    }
    const QSize box = BoxSize();
    if (changed) {
        scroll_->horizontalScrollBar()->setValue(0);
        scroll_->verticalScrollBar()->setValue(0);
        // At least as large as the box, to leave room around a small picture: box 800 x 600 with
        // target 640 x 480 gives 800 x 600, with target 1920 x 1080 it gives 1920 x 1080 and
        // scrolls.
        content_->resize(std::max(box.width(), target->width()),
                         std::max(box.height(), target->height()));
        image_->setGeometry(QRect(CentredOrigin(box, *target), *target));
    }
    kind_ = kind;
    if (changed) HideBevels();

    LivePicture scene;
    scene.turned = turned;
    const int clip = context_.EnhanceClip.load();
    const int blend = context_.EnhanceBlend.load();
    if (context_.EnhanceOn.load() && (clip != 0 || blend != 0)) {
        // The enhancer stretches levels in place: on a copy at the shown size at most.
        QImage enhanced = image.height() > target->height()
                              ? image.scaled(*target, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              : image.copy();
        enhanced = enhanced.convertToFormat(QImage::Format_BGR888);
        vdl::engine::AutoLevels(enhanced, clip, blend);
        scene.picture = enhanced;
        scene.banner_over_motion = false;
    } else {
        scene.picture = image;
        scene.banner_over_motion = true;
    }
    if (connection_lost) scene.banner = manager_.OfflineBitmap();
    if (map) scene.motion = MotionRectangles(*map, block_size, full, *target, motion_turned);
    image_->SetScene(std::move(scene));

    // The bevels are shown and hidden together, so testing one is enough. With the layout
    // unchanged and the bevels visible, they already stand right.
    if (changed || bevel8_->isHidden()) {
        const BevelPlacement b = PlaceBevels(box, image_->size());
        if (!b.visible || !page_active_) {
            HideBevels();
        } else {
            bevel8_->setGeometry(b.inner);
            bevel9_->setGeometry(b.outer);
            bevel8_->show();
            bevel9_->show();
        }
    }
    if (page_active_) image_->show();
    label43_->setText(QStringLiteral("Koko %1 x %2 ").arg(full.width()).arg(full.height()));
}

std::optional<FramePicture> LiveView::CameraPicture(vdl::engine::twebcam& camera,
                                                    std::string* file_name) const {
    QSize full;
    // CurrentImage gets a callback that turns the frame's size into the size wanted on screen, and
    // an empty size when there is no target. The frame's real size comes back in full.
    auto image = camera.CurrentImage(file_name, full, [this](QSize frame) {
        const auto target = ZoomTargetSize(frame, zoom_, BoxSize());
        return target ? *target : QSize();
    });
    if (!image) return std::nullopt;
    return FramePicture{std::move(*image), full};
}

void LiveView::ClearPicture() {
    // The zero size also makes the next Paint see a change and lay the picture out again.
    image_->resize(0, 0);
    image_->SetScene({});
    // Stops Redisplay from bringing the cleared picture back.
    kind_ = kPictureNone;
    scroll_->horizontalScrollBar()->setValue(0);
    scroll_->verticalScrollBar()->setValue(0);
    HideBevels();
}

void LiveView::Redisplay() {
    if (kind_ == kPictureNone || current_.image.isNull()) return;
    bool lost = false;
    if (auto* camera = manager_.CameraByIndex(context_.CurrentCamera.load())) {
        // The connection state is read anew, so the banner follows the camera even when it has no
        // newer picture and the last one is painted again.
        lost = camera->ConnectionLost.load();
        // The camera's own picture is already turned when it is mounted upside down.
        if (auto picture = CameraPicture(*camera)) current_ = std::move(*picture);
    }
    // Forced, so the picture is placed again even when its target size is the same and just the
    // box has changed. No block map is passed, which removes the motion frames.
    Paint(current_, kind_, false, lost, true, nullptr, 0);
}

// Returns false for a name without the .jpg ending and raises when the file cannot be opened or
// decoded. In both cases current_file_ and the picture shown stay as they were.
bool LiveView::LoadPictureFile(const std::string& file_name, bool) {
    if (!EndsWithJpg(file_name)) return false;
    QImage image;
    try {
        std::ifstream in(file_name, std::ios::binary);
        // Caught just below and raised again, so a missing file and a damaged one give the same
        // message.
        if (!in) throw VdlError(kPictureFileError);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        image = vdl::platform::DecodeJpeg(bytes);
    } catch (const std::exception&) {
        throw VdlError(kPictureFileError);
    }
    // Compares the new file with the one loaded before it. The first file, or the same file again,
    // has nothing to be compared with and leaves the gauge alone.
    if (!current_file_.empty() && current_file_ != file_name) {
        std::shared_ptr<const vdl::analysis::CameraMotionSettings> settings;
        if (const auto* camera = CurrentCamera()) settings = camera->MotionSettings();
        // Without a camera, or without its settings, default settings drive the comparison and the
        // marks.
        if (!settings) settings = std::make_shared<const vdl::analysis::CameraMotionSettings>();
        const auto result = vdl::analysis::DetectMotionInFiles(current_file_, file_name, *settings);
        // The gauge runs on four times the threshold's scale: a threshold of 10 puts both marks at
        // 40.
        gauge_->SetMarks(4 * settings->Threshold(), 4 * settings->Threshold());
        gauge_->SetValue(result.score);
    }
    // Moved on after the comparison, which still needs the earlier name.
    current_file_ = file_name;
    Paint(FramePicture{image, image.size()}, kPictureFile, false, false, false, nullptr, 0);
    return true;
}

void LiveView::SetGaugeMarksFromCamera() {
    int threshold = vdl::analysis::tmotionsettingsrec::kDefaultThreshold;
    if (const auto* camera = CurrentCamera()) {
        if (const auto settings = camera->MotionSettings()) threshold = settings->Threshold();
    }
    // SetMarks repaints even for equal values, and this runs for each frame, so unchanged marks
    // are not set again. Both marks get the same value here, so testing the first is enough.
    if (gauge_->Mark1() != 4 * threshold) gauge_->SetMarks(4 * threshold, 4 * threshold);
}

void LiveView::MotionGauge(bool, int level) {
    // Marks first, so a camera switch or a new threshold shows together with the level measured.
    SetGaugeMarksFromCamera();
    gauge_->SetValue(level);
}

void LiveView::CopyPicturetoClipboard1Click() {
    if (!Gate()) return;
    if (current_.image.isNull() || current_.image.size().isEmpty()) return;
    // The view may hold a scaled decode: the clipboard gets the picture at its full size.
    QImage image = current_.image;
    // Asks the camera again without a target size. If it has no picture to give, the scaled decode
    // is copied instead.
    if (image.size() != current_.full) {
        if (auto* camera = manager_.CameraByIndex(context_.CurrentCamera.load())) {
            if (auto whole = camera->CurrentImage()) image = std::move(*whole);
        }
    }
    QGuiApplication::clipboard()->setImage(image);
}

void LiveView::CopyPictureFilenametoClipboard1Click() {
    if (!Gate()) return;
    if (current_file_.empty()) return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(current_file_));
}

// Returns the name really written, which may have gained an extension.
std::string LiveView::SaveShownPicture(const std::string& file_name) {
    if (image_->width() == 0 || image_->Picture().isNull()) throw VdlError(kNothingOnDisplay);
    std::string name = file_name;
    // Only the file's own name decides: a dot in a folder name is no extension.
    if (std::filesystem::path(name).filename().string().find('.') == std::string::npos) {
        name += ".jpg";
    }
    const auto bytes = vdl::platform::EncodeJpeg(image_->Canvas(), 90);
    auto write = [&] {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Closed before the state is tested, so an error while flushing the last bytes counts as a
        // failure too.
        out.close();
        return static_cast<bool>(out);
    };
    // One retry: the second call opens the file afresh and truncates what the first one left.
    if (!write() && !write()) throw VdlError("Kuvan tallennus epäonnistui: " + name);
    return name;
}

void LiveView::SetEnhancerButton(bool on) {
    // Sets the button's look alone; EnhanceOn is left to the caller.
    enhance_->setChecked(on);
}

bool LiveView::ShowMotion() const {
    return showmotion_->isChecked();
}

void LiveView::ToolButton7Click() {
    // Stored before the repaint, because Paint reads the switch from the context and not from the
    // button.
    context_.EnhanceOn = enhance_->isChecked();
    Redisplay();
}

}  // namespace vdl::ui
