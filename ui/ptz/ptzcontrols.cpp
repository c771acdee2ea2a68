#include "ui/ptz/ptzcontrols.h"

#include <algorithm>

#include <QApplication>
#include <QMargins>
#include <QGuiApplication>
#include <QScreen>
#include <QMouseEvent>
#include <QScrollArea>
#include <QWheelEvent>
#include <QWindow>

#include "engine/manager/twebcammanager.h"
#include "engine/ptz/joysticktick.h"
#include "engine/ptz/makermove.h"
#include "engine/ptz/setcamerapatrol.h"
#include "engine/settings/tmaincontext.h"
#include "ui/liveview/liveview.h"
#include "ui/liveview/timagex.h"
#include "ui/startuprules.h"

namespace vdl::ui {

namespace {

// The margins the window manager's frame adds around window: its own once it has been
// framed, else those of the button's window, framed by the same window manager, as the guess.
QMargins FrameMargins(const QWidget& window, const QWidget& button) {
    if (const QWindow* own = window.windowHandle()) {
        const QMargins margins = own->frameMargins();
        if (!margins.isNull()) return margins;
    }
    if (const QWindow* main = button.window()->windowHandle()) return main->frameMargins();
    return {};
}

// The frame's left edge 5 pixels right of the button and its top `above` pixels above the
// button's lower edge; then moved as little as needed for the whole window, frame and title
// bar included, to lie inside the work area of the screen that holds the button (from a tool
// bar near the top it would start above it).
void PlaceBeside(QWidget& window, const QWidget& button, int above) {
    const QPoint bottom_left = button.mapToGlobal(QPoint(0, button.height()));
    const QMargins frame = FrameMargins(window, button);
    const QScreen* screen =
        QGuiApplication::screenAt(button.mapToGlobal(button.rect().center()));
    if (!screen) screen = button.screen();
    const QPoint corner = PlaceInside(
        QRect(QPoint(bottom_left.x() + button.width() + 5, bottom_left.y() - above),
              window.size().grownBy(frame)),
        screen ? screen->availableGeometry() : QRect());
    // The client area's place: the window manager keeps it where it is asked to be and puts
    // the frame around it.
    window.setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window.size()));
}

}  // namespace

QPoint PlaceInside(const QRect& wanted, const QRect& area) {
    if (area.isEmpty()) return wanted.topLeft();
    const int x = std::max(area.left(), std::min(wanted.left(), area.right() + 1 - wanted.width()));
    const int y = std::max(area.top(), std::min(wanted.top(), area.bottom() + 1 - wanted.height()));
    return {x, y};
}

PtzControls::PtzControls(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager& manager,
                         QToolBar& toolbar, LiveView& live_view, Hooks hooks, QWidget* window)
    : QObject(window), context_(context), manager_(manager), live_view_(live_view), hooks_(std::move(hooks)),
      source_(manager) {
    sender_ = std::make_unique<vdl::engine::PtzSender>(context_, source_);
    sender_->ShowMessage = hooks_.show_message;
    sender_->OpenUrl = hooks_.open_url;
    sender_->SetWaitCursor = hooks_.wait_cursor;
    sender_->MakerMove = [&manager](int camera, const std::string& key) {
        return vdl::engine::MoveMakerCamera(manager, camera, key);
    };

    ptzctl_ = new Tptzctl(context_, source_, *sender_, window);
    userdefined_ = new Tuserdefined(window);
    userdefined_->SendExtraKey = [this](int n) { sender_->SendExtraKey(n); };

    ptzbtn_ = new QToolButton(&toolbar);
    ptzbtn_->setObjectName(QStringLiteral("ptzbtn"));
    ptzbtn_->setText(QStringLiteral("PTZ"));
    ptzbtn_->setToolTip(QStringLiteral("PTZ kontrollit"));
    ptzbtn_->setCheckable(true);
    toolbar.addWidget(ptzbtn_);
    connect(ptzbtn_, &QToolButton::clicked, this, [this] { ptzbtnClick(); });
    udbutton_ = new QToolButton(&toolbar);
    udbutton_->setObjectName(QStringLiteral("udbutton"));
    udbutton_->setText(QStringLiteral("Extra"));
    udbutton_->setToolTip(QStringLiteral("Näytä / Piilota käyttäjän määrittämät kontrollit"));
    udbutton_->setCheckable(true);
    toolbar.addWidget(udbutton_);
    connect(udbutton_, &QToolButton::clicked, this, [this] { udbuttonClick(); });
    ptz_placing_ = {ptzctl_, ptzbtn_, 182};
    ud_placing_ = {userdefined_, udbutton_, 270};
    ptzctl_->OnClosed = [this] { ptzbtn_->setChecked(false); };
    userdefined_->OnClosed = [this] { udbutton_->setChecked(false); };

    timer1_.setInterval(kJoystickMs);
    connect(&timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Image1a's left press and the wheel over ScrollBox1.
    live_view_.PictureControl().installEventFilter(this);
    qApp->installEventFilter(this);
}

PtzControls::~PtzControls() {
    qApp->removeEventFilter(this);
    timer1_.stop();
    // The windows use the sender: they go before it.
    delete ptzctl_;
    delete userdefined_;
}

void PtzControls::StartJoystickTimer(bool on) {
    if (!on) return;
    sdl_ = vdl::platform::SdlJoystick::Open();
    if (sdl_) timer1_.start();
}

void PtzControls::UpdateCameraForms() {
    const int n = context_.CurrentCamera.load();
    if (const auto camera = n >= 1 ? source_.Camera(n) : std::nullopt) {
        std::array<vdl::engine::textrafunctionrec, Tuserdefined::kButtons> entries;
        for (int i = 1; i <= Tuserdefined::kButtons; ++i)
            entries[static_cast<std::size_t>(i - 1)] = camera->settings->ExtraFunction(i);
        userdefined_->Build(entries);
    }
    ptzctl_->UpdateControls();
}

void PtzControls::ptzbtnClick() {
    if (ptzbtn_->isChecked() && U8At(context_.RemoteSettings, kAllowPtzOffset) == 0 &&
        hooks_.operator_gate && !hooks_.operator_gate()) {
        ptzbtn_->setChecked(false);
        return;
    }
    // Placed once it is shown, at its real size.
    ptzctl_->setVisible(ptzbtn_->isChecked());
    if (ptz_unplaced_ && ptzctl_->isVisible()) {
        ptz_unplaced_ = false;
        Place(ptz_placing_);
    }
}

void PtzControls::udbuttonClick() {
    userdefined_->setVisible(udbutton_->isChecked());
    if (userdefined_->isVisible()) Place(ud_placing_);
}

void PtzControls::Place(Placing& placing) {
    PlaceBeside(*placing.window, *placing.button, placing.above);
    // Until the window manager has framed the window its frame is only guessed: placed again
    // once it is shown, with the frame it really got.
    placing.awaiting_frame = true;
}

bool PtzControls::PlaceOnceFramed(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Expose) return false;
    for (Placing* placing : {&ptz_placing_, &ud_placing_}) {
        QWindow* handle = placing->window->windowHandle();
        if (!placing->awaiting_frame || watched != handle || !handle->isExposed()) continue;
        placing->awaiting_frame = false;
        PlaceBeside(*placing->window, *placing->button, placing->above);
        return true;
    }
    return false;
}

void PtzControls::Timer1Timer() {
    timer1_.stop();
    if (sdl_) {
        const auto r = sdl_->Read();
        const vdl::engine::JoystickState state{r.connected, r.x, r.y, r.button1, r.button2};
        vdl::engine::JoystickTick(joystick_, *sender_, source_, context_, state,
                                  ptzctl_->Panel().Enabled(1), ptzctl_->Panel().Enabled(6));
    }
    timer1_.start();
}

void PtzControls::SetPatrolButton(QToolButton* patrolbtn) {
    patrolbtn_ = patrolbtn;
    patrolbtn_->setCheckable(true);
    connect(patrolbtn_, &QToolButton::clicked, this, [this] { patrolbtnClick(); });
}

void PtzControls::patrolbtnClick() {
    const bool down = patrolbtn_->isChecked();
    if (hooks_.operator_gate && !hooks_.operator_gate()) {
        patrolbtn_->setChecked(!down);
        return;
    }
    vdl::engine::twebcam* camera = manager_.CameraByIndex(context_.CurrentCamera.load());
    if (camera == nullptr) return;
    if (down)
        camera->StartPatrol();
    else
        camera->StopPatrol();
}

bool PtzControls::SetCameraPatrol(int n, bool on) {
    if (!vdl::engine::SetCameraPatrol(manager_, n, on)) return false;
    if (patrolbtn_ && n == context_.CurrentCamera.load()) patrolbtn_->setChecked(on);
    return true;
}

bool PtzControls::OverLivePicture(QObject* watched) const {
    for (auto* w = qobject_cast<QWidget*>(watched); w != nullptr; w = w->parentWidget())
        if (w == &live_view_.ScrollBox()) return true;
    return false;
}

bool PtzControls::AppMessageHook(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || !OverLivePicture(watched)) return false;
    sender_->WheelZoom(static_cast<QWheelEvent*>(event)->angleDelta().y());
    return true;  // the live picture never scrolls with the wheel
}

bool PtzControls::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &live_view_.PictureControl() && event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            const QWidget& image = live_view_.PictureControl();
            sender_->ClickToCentre(e->position().toPoint().x(), e->position().toPoint().y(),
                                   image.width(), image.height());
        }
        return false;
    }
    PlaceOnceFramed(watched, event);
    return AppMessageHook(watched, event);
}

}  // namespace vdl::ui
