/*
 * Puts a window around the recording controller: clicks, menu commands and timer ticks go to the
 * controller, which answers through view methods such as ShowPicture, SetPosition and SetTimer.
 * PlayFile runs the window modally and PlayCameraFile leaves it non-modal, but both hold their
 * caller until SetModalResult ends the wait. Extraction and AVI conversion serve events while they
 * read the recording, so in_work_ and the controller's Working() keep other reader work out.
 * SetMailbox adds slave windows, which are driven through the hooks given to the slave master.
 */
#include "ui/player/tmjpegplayer.h"

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/error.h"
#include "platform/guard.h"
#include "platform/jpeg.h"
#include "recordings/export/exportavi.h"
#include "ui/liveview/zoomgeometry.h"
#include "ui/modalrun.h"

namespace vdl::ui {

namespace fs = std::filesystem;
using vdl::rec::PlayerTimer;

namespace {

constexpr int kLedMs = 100;

// Closing before the test makes a failed final flush count as a failure too. A file that could not
// be opened also gives false, and truncation lets the caller simply try again from the start.
bool WriteJpeg(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

// The parameter is moved into station_, so the tools are built from the member and not from the
// emptied parameter. UpdateCommands comes after BuildControls because it uses the buttons and
// actions made there.
Tmjpegplayer::Tmjpegplayer(PlayerStation station, Prompter& prompter, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      station_(std::move(station)),
      prompter_(prompter),
      controller_(*this, MakePlayerTools(station_, prompter)),
      progress_(new Tprogress(this)),
      getperiod_(new Tgetperiod(this)) {
    setObjectName(QStringLiteral("mjpegplayer"));
    setWindowTitle(QStringLiteral("MJPEG Soitin"));
    setSizeGripEnabled(true);
    BuildControls();
    resize(720, 600);
    UpdateCommands();
}

Tmjpegplayer::~Tmjpegplayer() {
    // Done in the destructor's body, while the members and child widgets the controller reaches
    // through the view still exist.
    controller_.FinishPlayback();
}

QToolButton* Tmjpegplayer::Button(const char* name, const QString& text, const QString& hint,
                                  bool checkable) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    return b;
}

// Qt does not support exceptions passing through its event handling, so commands that can fail go
// through here. An error such as the VdlError thrown for a busy player ends as a message instead.
void Tmjpegplayer::Run(const std::function<void()>& command) {
    if (auto error = vdl::platform::GuardCommand(command))
        prompter_.ShowMessage(*error, MessageKind::Error);
}

void Tmjpegplayer::BuildControls() {
    auto& c = controller_;
    auto* menus = new QMenuBar(this);
    // A null menu puts the action straight on the menu bar, as for AddSelectedCamera1. The command
    // is copied into the connection, so it outlives this call.
    auto add = [this, menus](QMenu* menu, const char* name, const QString& text,
                             std::function<void()> command) {
        auto* a = menu ? menu->addAction(text) : menus->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, command] { Run(command); });
        return a;
    };
    QMenu* file = menus->addMenu(QStringLiteral("&Tiedosto"));
    add(file, "SaveMJPEGas1", QStringLiteral("Tallenna MJPEG nimellä..."),
        [this] { SaveMJPEGas1Click(); });
    add(file, "Savecurrentframe1", QStringLiteral("Tallenna nykyinen ruutu..."),
        [this] { Savecurrentframe1Click(); })
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    add(file, "Copypicturetoclipboard1", QStringLiteral("Kopioi kuva leikepöydälle"),
        [this] { Copypicturetoclipboard1Click(); })
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    Captions1_ = add(file, "Captions1", QStringLiteral("Tekstit kuvissa..."),
                     [this] { Captions1Click(); });
    add(file, "Exit1", QStringLiteral("&Poistu"), [this] { Exit1Click(); });
    QMenu* tools = menus->addMenu(QStringLiteral("T&yökalut"));
    PrintCurrentFrame1_ = add(tools, "PrintCurrentFrame1", QStringLiteral("Tulosta nykyinen ruutu"),
                              [this] { PrintCurrentFrame1Click(); });
    ExtractIndividualJPEGs1_ =
        add(tools, "ExtractIndividualJPEGs1", QStringLiteral("Poimi yksittäisiä JPEG:jä..."),
            [this] { ExtractIndividualJPEGs1Click(); });
    ConvertMJPEGtoAVI1_ = add(tools, "ConvertMJPEGtoAVI1", QStringLiteral("Muunna MJPEG -> AVI..."),
                              [this] { ConvertMJPEGtoAVI1Click(); });
    AddSelectedCamera1_ = add(nullptr, "AddSelectedCamera1", QStringLiteral("Lisää valittu kamera"),
                              [this] { AddSelectedCamera1Click(); });

    ScrollBox1_ = new FrameBox(this);

    pslider_ = new QSlider(Qt::Horizontal, this);
    pslider_->setObjectName(QStringLiteral("pslider"));
    pslider_->setRange(0, 100);
    // The seek happens on release, with the value the slider then has; pressing only tells the
    // controller that dragging has begun.
    connect(pslider_, &QSlider::sliderPressed, this, [&c] { c.psliderTrack(); });
    connect(pslider_, &QSlider::sliderReleased, this,
            [this, &c] { Run([this, &c] { c.psliderTrackEnd(pslider_->value()); }); });

    auto* prevbtn = Button("prevbtn", QStringLiteral("|<"), QStringLiteral("Edellinen ruutu"));
    auto* nextbtn = Button("nextbtn", QStringLiteral(">|"), QStringLiteral("Seuraava ruutu"));
    auto* stopbtn = Button("stopbtn", QStringLiteral("[]"), QStringLiteral("Pysäytä"));
    playbtn_ = Button("playbtn", QStringLiteral("|>"), QStringLiteral("Esitä"), true);
    ToolButton5_ = Button("ToolButton5", QStringLiteral("[ ]"), QStringLiteral("Sovita aina näytölle"), true);
    ToolButton9_ = Button("ToolButton9", QStringLiteral("[-]"),
                          QStringLiteral("Sovita ruudulle jos liian iso"), true);
    ToolButton10_ = Button("ToolButton10", QStringLiteral("1:1"), QStringLiteral("Oikea koko"), true);
    ToolButton9_->setChecked(true);
    ToolButton2_ = Button("ToolButton2", QStringLiteral("*"),
                          QStringLiteral("Kuvan parannus (säätöön oikea nappi)"), true);
    flipbtn_ = Button("flipbtn", QStringLiteral("^v"), QStringLiteral("Käännä kuva ylösalaisin"), true);
    SpeedButton1_ =
        Button("SpeedButton1", QStringLiteral("<"), QStringLiteral("Edellinen MJPEG tiedosto"));
    SpeedButton2_ =
        Button("SpeedButton2", QStringLiteral(">"), QStringLiteral("Seuraava MJPEG tiedosto"));
    connect(prevbtn, &QToolButton::clicked, this, [this, &c] { Run([&c] { c.prevbtnClick(); }); });
    connect(nextbtn, &QToolButton::clicked, this, [this, &c] { Run([&c] { c.nextbtnClick(); }); });
    connect(stopbtn, &QToolButton::clicked, this, [&c] { c.stopbtnClick(); });
    connect(playbtn_, &QToolButton::clicked, this, [this, &c] {
        playbtn_->setChecked(c.Playing());  // the controller decides; the button follows
        Run([&c] { c.playbtnClick(); });
    });
    connect(ToolButton5_, &QToolButton::clicked, this, [this] { SetZoomMode(kZoomStretch); });
    connect(ToolButton9_, &QToolButton::clicked, this, [this] { SetZoomMode(kZoomFit); });
    connect(ToolButton10_, &QToolButton::clicked, this, [this] { SetZoomMode(kZoomActual); });
    connect(flipbtn_, &QToolButton::clicked, this,
            [this, &c](bool on) { Run([&c, on] { c.SetFlip(on); }); });
    connect(ToolButton2_, &QToolButton::clicked, this,
            [this, &c](bool on) { Run([&c, on] { c.SetEnhance(on); }); });
    // With this policy a right click emits customContextMenuRequested, which opens the settings,
    // and leaves the button's checked state alone.
    ToolButton2_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ToolButton2_, &QToolButton::customContextMenuRequested, this,
            [this] { ShowEnhanceSettings(); });
    connect(SpeedButton1_, &QToolButton::clicked, this,
            [this, &c] { Run([&c] { c.SpeedButton1Click(); }); });
    connect(SpeedButton2_, &QToolButton::clicked, this,
            [this, &c] { Run([&c] { c.SpeedButton2Click(); }); });

    ftlabel_ = new QLabel(this);
    ftlabel_->setObjectName(QStringLiteral("ftlabel"));
    ftlabel_->setTextFormat(Qt::PlainText);
    MMSlider1_ = new QSlider(Qt::Horizontal, this);
    MMSlider1_->setObjectName(QStringLiteral("MMSlider1"));
    MMSlider1_->setRange(1, 100);
    MMSlider1_->setValue(20);
    MMSlider1_->setToolTip(QStringLiteral("Esitysnopeus"));
    MMSlider1_->setMaximumWidth(140);
    // Connected after the range and the start value 20 are set, so building the slider sends no
    // speed change to the controller.
    connect(MMSlider1_, &QSlider::valueChanged, this, [&c](int v) { c.MMSlider1Change(v); });
    MMLED1_ = new QLabel(this);
    MMLED1_->setObjectName(QStringLiteral("MMLED1"));
    MMLED1_->setFixedSize(14, 14);
    MMLED1_->setStyleSheet(QStringLiteral("background: silver; border-radius: 7px;"));

    // These are disabled while the reader is busy. The stop button and the speed slider are left
    // out and stay usable.
    reader_controls_ = {pslider_,     prevbtn,       nextbtn,       playbtn_,     ToolButton5_,
                        ToolButton9_, ToolButton10_, ToolButton2_,  flipbtn_,     SpeedButton1_,
                        SpeedButton2_};
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{
             SpeedButton1_, prevbtn, stopbtn, playbtn_, nextbtn, SpeedButton2_, ToolButton5_,
             ToolButton9_, ToolButton10_, ToolButton2_, flipbtn_, MMSlider1_, MMLED1_})
        buttons->addWidget(w);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->addWidget(ScrollBox1_, 1);
    layout->addWidget(pslider_);
    layout->addLayout(buttons);
    layout->addWidget(ftlabel_);

    const std::pair<QTimer*, const char*> timers[] = {
        {&slidetimer_, "slidetimer"}, {&nexttimer_, "nexttimer"},   {&prevtimer_, "prevtimer"},
        {&kickofftimer_, "kickofftimer"}, {&resizetimer_, "resizetimer"}, {&Timer1_, "Timer1"}};
    // Every timer fires once per start, so a slow handler cannot be overtaken by its own next
    // tick; playback goes on only when the timer is started again.
    for (auto [t, name] : timers) {
        t->setObjectName(QString::fromLatin1(name));
        t->setSingleShot(true);
    }
    // Only the starting interval; SetSpeed replaces it.
    slidetimer_.setInterval(150);
    nexttimer_.setInterval(50);
    prevtimer_.setInterval(50);
    kickofftimer_.setInterval(30);
    resizetimer_.setInterval(100);
    Timer1_.setInterval(kLedMs);
    connect(&slidetimer_, &QTimer::timeout, this, [&c] { c.slidetimerTimer(); });
    connect(&nexttimer_, &QTimer::timeout, this, [this, &c] { Run([&c] { c.nexttimerTimer(); }); });
    connect(&prevtimer_, &QTimer::timeout, this, [this, &c] { Run([&c] { c.prevtimerTimer(); }); });
    connect(&kickofftimer_, &QTimer::timeout, this, [&c] { c.kickofftimerTimer(); });
    connect(&resizetimer_, &QTimer::timeout, this, [this, &c] {
        Run([&c] { c.RedrawCurrentFrame(); });
    });
    connect(&Timer1_, &QTimer::timeout, this, [this] {
        MMLED1_->setStyleSheet(QStringLiteral("background: silver; border-radius: 7px;"));
    });
}

// The browser decides what "<" and ">" can walk, so the buttons are brought up to date afterwards.
// The pointer is kept, not owned: the browser must outlive its use here.
void Tmjpegplayer::SetBrowser(vdl::rec::RecordingBrowser* browser) {
    browser_ = browser;
    controller_.SetBrowser(browser);
    UpdateCommands();
}

// Must be called after each change to in_work_, the controller's state, the slaves or the hooks,
// since the enabled states are worked out only here. A command whose hook is empty stays disabled.
void Tmjpegplayer::UpdateCommands() {
    const bool free = !in_work_ && !controller_.Working();
    for (QWidget* w : reader_controls_) w->setEnabled(free);
    // "<" and ">" walk the browser's entries of camera mode; a file has no place there.
    SpeedButton1_->setEnabled(free && controller_.CanWalk());
    SpeedButton2_->setEnabled(free && controller_.CanWalk());
    // Printing uses the picture already in the box and not the reader, so it does not depend on
    // `free`.
    PrintCurrentFrame1_->setEnabled(static_cast<bool>(PrintPicture));
    ConvertMJPEGtoAVI1_->setEnabled(free && static_cast<bool>(ExportAvi));
    ExtractIndividualJPEGs1_->setEnabled(free);
    Captions1_->setEnabled(free && static_cast<bool>(CaptionsDialog));
    AddSelectedCamera1_->setEnabled(free && slaves_ != nullptr);
}

// Admits one piece of reader work at a time and throws when another is running; callers run inside
// Run, which shows the error. The flag is raised before UpdateCommands so that the controls go
// grey before the work starts.
void Tmjpegplayer::RunReaderWork(const std::function<void()>& work) {
    if (in_work_ || controller_.Working()) throw vdl::platform::VdlError(vdl::rec::kPlayerBusy);
    in_work_ = true;
    // The destructor lowers the flag and enables the controls again also when the work throws;
    // otherwise the player would stay busy for good.
    struct Enable {
        Tmjpegplayer& p;
        ~Enable() {
            p.in_work_ = false;
            p.UpdateCommands();
        }
    } enable{*this};
    UpdateCommands();
    work();
}

void Tmjpegplayer::PlayFile(const std::string& path, bool autoplay, bool flip,
                            double start_time) {
    // Opened again from the main window while a conversion reads the open recording.
    if (in_work_ || controller_.Working()) {
        ShowMessage(vdl::rec::kPlayerBusy);
        return;
    }
    modal_result_ = false;
    // setChecked does not emit clicked, so this moves only the button. The controller gets the
    // flip through the play call, without an extra redraw.
    flipbtn_->setChecked(flip);
    // Laid out and shown first, so the first frame is fitted to the box it appears in.
    setWindowModality(Qt::ApplicationModal);
    show();
    layout()->activate();
    controller_.PlayFile(path, autoplay, flip, start_time);
    UpdateCommands();
    // Set only around the modal run, so that SetModalResult calls done() just when there is a run
    // to end. Playback is finished after it, whichever way the window was closed.
    in_exec_ = true;
    RunModal(*this);
    in_exec_ = false;
    controller_.FinishPlayback();
    UpdateCommands();
}

void Tmjpegplayer::PlayCameraFile(const std::string& path, bool autoplay, int browser_index,
                                  int camera, bool flip, double start_time) {
    // A player already in camera mode ignores a second call, so its waiting loop is never nested
    // in another one.
    if (controller_.CameraMode()) return;
    if (in_work_ || controller_.Working()) {
        ShowMessage(vdl::rec::kPlayerBusy);
        return;
    }
    flipbtn_->setChecked(flip);
    modal_result_ = false;
    setWindowModality(Qt::NonModal);
    show();
    layout()->activate();
    if (!controller_.PlayCameraFile(path, autoplay, browser_index, camera,
                                    CameraName(station_, camera), flip, start_time))
        return;
    UpdateCommands();
    // The player may have been closed while the file was being opened. There was no loop to quit
    // then, and entering one now would wait for a close that has already happened.
    if (!modal_result_) {
        QEventLoop loop;
        camera_loop_ = &loop;
        loop.exec();
        // The loop is a local object, so the pointer is cleared before SetModalResult could reach
        // it again.
        camera_loop_ = nullptr;
    }
    controller_.FinishPlayback();
    hide();
    // Puts back the plain title, which SetCaption may have replaced during playback.
    setWindowTitle(QStringLiteral("MJPEG Soitin"));
    UpdateCommands();
}

// Hands the settings window functions that read and write the controller's clip and blend values
// directly, so an edit applies to later frames, and each change also redraws the current one. The
// functions capture this player, hence the detaching when it closes.
void Tmjpegplayer::ShowEnhanceSettings() {
    if (!imageproc_) return;
    imageproc_->AttachValues(
        {[this] { return controller_.ClipValue(); }, [this] { return controller_.BlendValue(); },
         [this](int clip, int depth) {
             controller_.ClipValue() = clip;
             controller_.BlendValue() = depth;
         }});
    imageproc_->OnValuesChanged = [this] { controller_.RedrawCurrentFrame(); };
    imageproc_attached_ = true;
    imageproc_->ShowBeside(*ToolButton2_);
}

// The window edits the player's values only while the player is open.
void Tmjpegplayer::DetachEnhanceSettings() {
    // The flag limits this to values attached by this player, and makes a second call harmless.
    if (imageproc_ && imageproc_attached_) imageproc_->Detach();
    imageproc_attached_ = false;
}

// Ends whichever wait is on: the local loop of PlayCameraFile or the modal run of PlayFile.
// modal_result_ is set before either, because it also tells a wait for the slaves to give up and
// keeps PlayCameraFile from entering its loop. A repeated call does no more than the first.
void Tmjpegplayer::SetModalResult() {
    DetachEnhanceSettings();
    modal_result_ = true;
    if (camera_loop_) camera_loop_->quit();
    if (in_exec_) done(QDialog::Accepted);
}

// Finishes playback at once instead of leaving it to PlayFile or PlayCameraFile, which do it again
// when their wait returns. FinishPlayback must therefore bear being called more than once.
void Tmjpegplayer::EndPlayer() {
    controller_.stopbtnClick();
    SetModalResult();
    controller_.FinishPlayback();
}

// Only asks the wait to end; the play call that is waiting then finishes the playback.
void Tmjpegplayer::Exit1Click() {
    controller_.stopbtnClick();
    SetModalResult();
}

// In the modal run done() has already hidden the window here. In camera mode it is still visible,
// so QDialog's handler calls reject() and the stop and the result are set a second time;
// PlayCameraFile hides it after its loop.
void Tmjpegplayer::closeEvent(QCloseEvent* event) {
    controller_.stopbtnClick();
    SetModalResult();
    event->accept();
    QDialog::closeEvent(event);
}

void Tmjpegplayer::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The player has no default button. QDialog would click the default button of any
            // shown window below it, the progress window's "Peru" among them, and so end a
            // conversion; only a click on "Peru" itself cancels one.
            event->accept();
            return;
        case Qt::Key_Escape:
            // Escape closes the player, but not while a conversion or an extraction reads its
            // recording: that work ends by itself or by "Peru", and the player stays open.
            if (in_work_ || controller_.Working()) {
                event->accept();
                return;
            }
            // Escape goes on to QDialog, which turns it into reject().
            break;
        default:
            break;
    }
    QDialog::keyPressEvent(event);
}

// Replaces QDialog's own reject, which would hide the window without stopping playback or ending
// the loop of PlayCameraFile.
void Tmjpegplayer::reject() {
    Exit1Click();
}

// The layout is dropped at once, so a playback picture that arrives first already uses the new
// size. The redraw waits until 100 ms have passed without another resize, which also serves a
// stopped player.
void Tmjpegplayer::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ScrollBox1_->Invalidate();
    resizetimer_.start();
}

// Sets all three buttons because a click toggles only its own. The old layout is dropped before
// the redraw, so the frame is fitted by the new mode.
void Tmjpegplayer::SetZoomMode(int mode) {
    zoom_mode_ = mode;
    ToolButton5_->setChecked(mode == kZoomStretch);
    ToolButton9_->setChecked(mode == kZoomFit);
    ToolButton10_->setChecked(mode == kZoomActual);
    ScrollBox1_->Invalidate();
    Run([this] { controller_.RedrawCurrentFrame(); });
}

// The lamp goes silver 100 ms after the last picture; during faster playback each picture restarts
// the timer and it stays lime.
void Tmjpegplayer::ShowPicture(const QImage& picture) {
    MMLED1_->setStyleSheet(QStringLiteral("background: lime; border-radius: 7px;"));
    Timer1_.start();
    ScrollBox1_->ShowPicture(picture, zoom_mode_);
}

// Leaves the handle alone while the user drags it. Moving it here starts no seek, since seeking
// hangs on the release of the slider and not on its value.
void Tmjpegplayer::SetPosition(int percent) {
    if (!pslider_->isSliderDown()) pslider_->setValue(percent);
}

void Tmjpegplayer::SetTimeText(const std::string& text) {
    ftlabel_->setText(QString::fromStdString(text));
}

void Tmjpegplayer::SetPlayDown(bool down) {
    playbtn_->setChecked(down);
}

// Changing the interval of a running QTimer also restarts its wait, so a new speed applies from
// now and not after the old interval.
void Tmjpegplayer::SetSpeed(int interval_ms, const std::string& hint) {
    slidetimer_.setInterval(interval_ms);
    MMSlider1_->setToolTip(QString::fromStdString(hint));
}

// Starting a timer that already runs begins its interval anew. Any value other than Slide, Next
// and Prev means the kick-off timer.
void Tmjpegplayer::SetTimer(PlayerTimer timer, bool on) {
    QTimer* t = timer == PlayerTimer::Slide  ? &slidetimer_
                : timer == PlayerTimer::Next ? &nexttimer_
                : timer == PlayerTimer::Prev ? &prevtimer_
                                             : &kickofftimer_;
    if (on) {
        t->start();
    } else {
        t->stop();
    }
}

void Tmjpegplayer::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void Tmjpegplayer::ShowMessage(const std::string& text) {
    prompter_.ShowMessage(text, MessageKind::Information);
}

void Tmjpegplayer::Savecurrentframe1Click() {
    controller_.stopbtnClick();
    if (ScrollBox1_->Displayed().width() == 0) {
        ShowMessage("Ei mitään tallennettavaa");
        return;
    }
    auto name = prompter_.ChooseSaveFile({"Tallenna nykyinen ruutu", "", "ruutu.jpg",
                                          "JPEGs (*.jpg)"});
    if (!name) return;
    fs::path path(*name);
    // Any dot in the file name counts as an extension: "ruutu" becomes "ruutu.jpg", while
    // "ruutu.2" and "ruutu.png" keep their names. The contents are JPEG in each case.
    if (path.filename().string().find('.') == std::string::npos) path += ".jpg";
    const auto bytes = vdl::platform::EncodeJpeg(ScrollBox1_->Displayed(), 90);
    // A failed write is tried once more from an empty file; only a second failure is reported,
    // through Run.
    if (!WriteJpeg(path, bytes) && !WriteJpeg(path, bytes))
        throw vdl::platform::VdlError("Tiedostoa ei voi kirjoittaa: " + path.string());
}

void Tmjpegplayer::Copypicturetoclipboard1Click() {
    controller_.stopbtnClick();
    // With nothing shown yet the clipboard keeps what it had.
    if (!ScrollBox1_->Displayed().isNull()) QGuiApplication::clipboard()->setImage(ScrollBox1_->Displayed());
}

void Tmjpegplayer::PrintCurrentFrame1Click() {
    controller_.stopbtnClick();
    if (!PrintPicture) return;
    if (ScrollBox1_->Displayed().width() == 0) {
        ShowMessage("Ei mitään tulostettavaa!");
        return;
    }
    // The print hook also gets the colour depth of the window's screen, or 24 when there is no
    // screen.
    const QScreen* s = screen();
    PrintPicture(vdl::platform::EncodeJpeg(ScrollBox1_->Displayed(), 90), s ? s->depth() : 24);
}

// The recording's own file name is offered as the new name. Cancelling the dialog changes nothing
// beyond the stopped playback.
void Tmjpegplayer::SaveMJPEGas1Click() {
    controller_.stopbtnClick();
    if (controller_.PlayedFile().empty()) return;
    auto name = prompter_.ChooseSaveFile(
        {"Tallenna MJPEG nimellä", "", fs::path(controller_.PlayedFile()).filename().string(),
         "MJPEG Tiedostot (*.mjpg)"});
    if (name) controller_.SaveRecordingAs(*name);
}

void Tmjpegplayer::ExtractIndividualJPEGs1Click() {
    controller_.stopbtnClick();
    if (!controller_.HasReader()) return;
    // Checked before the folder is asked for, so that the user does not choose one in vain.
    // RunReaderWork checks again, because other work may have begun while the dialog was open.
    if (in_work_ || controller_.Working()) throw vdl::platform::VdlError(vdl::rec::kPlayerBusy);
    auto folder = prompter_.ChooseFolder("Valitse kansio", "");
    if (!folder) return;
    RunReaderWork([this, &folder] { controller_.ExtractJpegs(*folder, *progress_); });
}

void Tmjpegplayer::ConvertMJPEGtoAVI1Click() {
    controller_.stopbtnClick();
    if (!ExportAvi || !controller_.HasReader()) return;
    // The period window, the file dialogs and the progress step all serve events: from the
    // first frame read to the AVI's close the reader is this export's alone.
    RunReaderWork([this] { ConvertToAvi(); });
}

void Tmjpegplayer::ConvertToAvi() {
    // Held to the end of the function, so it covers the period window and the whole export.
    vdl::rec::PlayerController::Work work(controller_);
    QSize size;
    double start = 0, end = 0;
    if (!controller_.PrepareAvi(size, start, end)) return;
    // The limits found by PrepareAvi are offered in the period window, and what start and end hold
    // afterwards bounds the export.
    getperiod_->Execute(start, end);
    controller_.SetAviPeriod(start, end);
    QImage bitmap(size, QImage::Format_RGB888);
    // A new QImage of a given size has undefined pixels, so the frame buffer starts out black.
    bitmap.fill(Qt::black);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    progress_->Begin("Muunnetaan MJPEG -> AVI tiedostoksi");
    // Closes the progress window and takes back the one override cursor also when the export
    // throws. Override cursors stack, so each one set needs its own restore.
    struct Restore {
        Tprogress& p;
        ~Restore() {
            p.End();
            QApplication::restoreOverrideCursor();
        }
    } restore{*progress_};
    const int rate = vdl::rec::AviRateOrDefault(AviFrameRate ? AviFrameRate() : 0);
    ExportAvi(
        [this](int n, QImage& b) { return controller_.AviNextFrame(n, b, *progress_); },
        [this] {
            progress_->SetBar(controller_.Percent());
            // Lets the progress window repaint and its "Peru" button be clicked. Other commands
            // can arrive here too, and in_work_ turns reader work away.
            QCoreApplication::processEvents();
        },
        rate, bitmap);
}

// The controller drops the old slave master before it is destroyed, and gets the new one only when
// its hooks are complete. The mailbox is held by reference and must outlive the slaves; the
// channels are copied.
void Tmjpegplayer::SetMailbox(vdl::rec::tefnsystem& mailbox,
                              const vdl::rec::ReaderChannels& channels) {
    controller_.SetSlaves(nullptr);
    slaves_.reset();
    vdl::rec::SlaveMaster::Hooks hooks;
    // Places count from 1 and the arrays from 0: place 2 uses drones_[1] and the second pair of
    // flags. A slave still at that place is deleted first.
    hooks.create = [this, &mailbox, channels](int place, int camera) {
        const auto i = static_cast<std::size_t>(place - 1);
        vdl::rec::DroneTools tools;
        const PlayerStation station = station_;
        // The camera number is fixed when the slave is made, so its captions do not follow the
        // station's current camera as the player's own do.
        tools.draw_caption = [station, camera](QImage& picture, double time) {
            DrawCameraCaption(station, camera, picture, time);
        };
        // Mirroring both across and down is a turn of 180 degrees.
        tools.rotate180 = [](const QImage& source) { return source.mirrored(true, true); };
        delete drones_[i];
        drones_[i] = new Tmjpegdrone(mailbox, channels.reply[i], channels.request[i],
                                     CameraName(station_, camera),
                                     CameraRecordFolder(station_, camera), std::move(tools), this);
        // New slaves step 50 pixels right of and below the player's corner, one place each.
        drones_[i]->Setup(x() + 50 * place, y() + 50 * place);
    };
    hooks.destroy = [this](int place) {
        const auto i = static_cast<std::size_t>(place - 1);
        delete drones_[i];
        // The null marks the place as free, and the pump below skips it.
        drones_[i] = nullptr;
    };
    // The wait serves the slaves directly as well as the event loop: a wait inside a timer's
    // handler (the playback tick) gets no timer events from the loop under the GLib
    // dispatcher, so the slaves' own timers would never fire there.
    hooks.pump = [this] {
        for (Tmjpegdrone* drone : drones_)
            if (drone) drone->msgtimerTimer();
        QCoreApplication::processEvents();
    };
    // Lets a wait for a slave's answer end when the player is closed meanwhile.
    hooks.closing = [this] { return modal_result_; };
    slaves_ = std::make_unique<vdl::rec::SlaveMaster>(mailbox, channels, std::move(hooks));
    controller_.SetSlaves(slaves_.get());
    UpdateCommands();
}

// Playback is stopped first, so the slave is added at the time of a standing picture. An empty
// answer means the slave was accepted; otherwise the text says why not and is shown.
void Tmjpegplayer::AddSelectedCamera1Click() {
    controller_.stopbtnClick();
    if (!slaves_) return;
    const int current = station_.context ? station_.context->CurrentCamera.load() : 0;
    const std::string refused =
        slaves_->AddSlave(current, controller_.Camera(), controller_.CurrentTime());
    if (!refused.empty()) ShowMessage(refused);
}

void Tmjpegplayer::Captions1Click() {
    controller_.stopbtnClick();
    if (!CaptionsDialog) return;
    CaptionsDialog();
    // Draws the still frame again, so changed caption settings show without playing on.
    controller_.RedrawCurrentFrame();
}

}  // namespace vdl::ui
