/*
 * Runs a slave window that shows pictures on request of the player. Setup starts a one-shot timer;
 * each tick lets the controller look for a request, and the controller answers through the view
 * methods ShowPicture, SetLabel and HideWindow. Zoom, flip and resize change the local state first
 * and then ask the controller to draw its frame again.
 */
#include "ui/player/tmjpegdrone.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/liveview/zoomgeometry.h"

namespace vdl::ui {

namespace {

QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(true);
    return b;
}

}  // namespace

// The controller is the first member and receives this view before the box, labels and buttons
// exist, so it must not call the view while it is being constructed.
Tmjpegdrone::Tmjpegdrone(vdl::rec::tefnsystem& mailbox, int reply_flag, int request_flag,
                         const std::string& camera_name, const std::string& record_folder,
                         vdl::rec::DroneTools tools, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      controller_(*this, mailbox, reply_flag, request_flag, record_folder, std::move(tools)),
      ScrollBox1_(new FrameBox(this)),
      Label2_(new QLabel(this)),
      MMLED1_(new QLabel(this)),
      ToolButton5_(ToolButton(this, "ToolButton5", QStringLiteral("[ ]"),
                              QStringLiteral("Sovita aina näytölle"))),
      ToolButton9_(ToolButton(this, "ToolButton9", QStringLiteral("[-]"),
                              QStringLiteral("Sovita ruudulle jos liian iso"))),
      ToolButton10_(ToolButton(this, "ToolButton10", QStringLiteral("1:1"),
                               QStringLiteral("Oikea koko"))) {
    setObjectName(QStringLiteral("mjpegdrone"));
    setWindowTitle(QString::fromStdString(camera_name));
    Label2_->setObjectName(QStringLiteral("Label2"));
    Label2_->setTextFormat(Qt::PlainText);
    MMLED1_->setObjectName(QStringLiteral("MMLED1"));
    MMLED1_->setFixedSize(14, 14);
    MMLED1_->setStyleSheet(QStringLiteral("background: silver; border-radius: 7px;"));
    auto* flipbtn = ToolButton(this, "flipbtn", QStringLiteral("Käännä ymp."),
                               QStringLiteral("Näytä ylösalaisin"));
    ToolButton9_->setChecked(true);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{flipbtn, ToolButton5_, ToolButton9_,
                                                      ToolButton10_, MMLED1_})
        buttons->addWidget(w);
    buttons->addWidget(Label2_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ScrollBox1_, 1);
    layout->addLayout(buttons);
    resize(400, 340);

    // A click toggles the checkable button by itself; SetZoomMode then sets all three, so clicking
    // the button already down leaves it down.
    connect(ToolButton5_, &QToolButton::clicked, this, [this] { SetZoomMode(kZoomStretch); });
    connect(ToolButton9_, &QToolButton::clicked, this, [this] { SetZoomMode(kZoomFit); });
    connect(ToolButton10_, &QToolButton::clicked, this, [this] { SetZoomMode(kZoomActual); });
    connect(flipbtn, &QToolButton::clicked, this, [this](bool on) {
        controller_.SetFlip(on);
        controller_.RedrawFrame();
    });
    msgtimer_.setObjectName(QStringLiteral("msgtimer"));
    msgtimer_.setInterval(2);
    // One shot, because msgtimerTimer starts the timer again only after the controller has
    // finished with the current tick.
    msgtimer_.setSingleShot(true);
    resizetimer_.setInterval(100);
    resizetimer_.setSingleShot(true);
    Timer1_.setInterval(100);
    Timer1_.setSingleShot(true);
    connect(&msgtimer_, &QTimer::timeout, this, [this] { msgtimerTimer(); });
    // Each resize event restarts the 100 ms, so dragging the border redraws once the size has
    // rested.
    connect(&resizetimer_, &QTimer::timeout, this, [this] {
        ScrollBox1_->Invalidate();
        controller_.RedrawFrame();
    });
    connect(&Timer1_, &QTimer::timeout, this, [this] {
        MMLED1_->setStyleSheet(QStringLiteral("background: silver; border-radius: 7px;"));
    });
}

// Listening starts last, when the window is shown and placed.
void Tmjpegdrone::Setup(int left, int top) {
    zoom_mode_ = kZoomFit;
    show();
    move(left, top);
    msgtimer_.start();
}

// Also called directly by the player while it waits for its slaves. Stopping first keeps the timer
// from firing during the controller's work, and a false result leaves it stopped.
void Tmjpegdrone::msgtimerTimer() {
    msgtimer_.stop();
    if (controller_.msgtimerTimer()) msgtimer_.start();
}

void Tmjpegdrone::SetZoomMode(int mode) {
    zoom_mode_ = mode;
    ToolButton5_->setChecked(mode == kZoomStretch);
    ToolButton9_->setChecked(mode == kZoomFit);
    ToolButton10_->setChecked(mode == kZoomActual);
    ScrollBox1_->Invalidate();
    controller_.RedrawFrame();
}

void Tmjpegdrone::closeEvent(QCloseEvent* event) {
    event->ignore();  // only the player closes a slave
}

void Tmjpegdrone::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    resizetimer_.start();
}

// Each picture restarts the 100 ms of Timer1_, so the lamp stays lime while pictures follow closer
// than that and turns silver after the last one.
void Tmjpegdrone::ShowPicture(const QImage& picture) {
    MMLED1_->setStyleSheet(QStringLiteral("background: lime; border-radius: 7px;"));
    Timer1_.start();
    ScrollBox1_->ShowPicture(picture, zoom_mode_);
}

void Tmjpegdrone::SetLabel(const std::string& text) {
    Label2_->setText(QString::fromStdString(text));
    // Paints at once instead of at the next paint event, so the text shows even if the event loop
    // is not reached soon.
    Label2_->repaint();
}

}  // namespace vdl::ui
