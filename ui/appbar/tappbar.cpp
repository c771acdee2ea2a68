/*
 * Turns window events and two timers into calls on AppBarCore, which decides where the bar goes. A
 * press starts a drag, moves feed it and the release ends it; SideAt decides whether it sizes or
 * moves the bar. Calls that may begin a slide are followed by KeepSliding, which starts the 15 ms
 * frame timer, and that timer stops itself once SlideStep returns false. The other timer runs the
 * auto-hide check from StartBar on.
 */
#include "ui/appbar/tappbar.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>


namespace vdl::ui {

namespace {

constexpr int kSizeGrip = 4;  // pixels from a side that size the bar

std::vector<BarRect> ScreenRects() {
    std::vector<BarRect> rects;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        rects.push_back(BarRect::FromSize(g.x(), g.y(), g.width(), g.height()));
    }
    return rects;
}

}  // namespace

TAppBar::TAppBar(QWidget* parent, vdl::platform::Clock& clock,
                 const DesktopHostFactory& make_host)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    // The core keeps a reference to the host, so the host is made first and, by member order,
    // destroyed last.
    host_ = make_host ? make_host(*this) : MakeDesktopHost(*this);
    core_ = std::make_unique<AppBarCore>(*host_, clock);
    setMouseTracking(true);
    auto_hide_timer_.setInterval(core_->Data().SlideTime());
    QObject::connect(&auto_hide_timer_, &QTimer::timeout, this, [this] { Tick(); });
    // Another bar took or gave back space: a docked bar lies beside it again.
    host_->WatchWorkArea([this] {
        // During a drag the pointer decides the place, and a hidden bar takes none; the second
        // test also holds off calls made once the destructor has hidden the window.
        if (BarDragging() || !isVisible()) return;
        core_->AppBarPosChanged();
        KeepSliding();
    });
    slide_timer_.setInterval(15);
    QObject::connect(&slide_timer_, &QTimer::timeout, this, [this] {
        if (!core_->SlideStep()) slide_timer_.stop();
    });
}

TAppBar::~TAppBar() {
    auto_hide_timer_.stop();
    slide_timer_.stop();
    // The docking space goes back with the window (hidden first: nothing may show it again).
    hide();
    core_->Stop();
}

void TAppBar::StartBar() {
    const QPoint at = pos();
    // The position includes the frame while the size does not, the same convention as
    // WidgetDesktopHost::WindowRect.
    core_->Start(BarRect::FromSize(at.x(), at.y(), width(), height()));
    auto_hide_timer_.start();
    KeepSliding();
}

void TAppBar::ApplyEdge(std::uint8_t edge) {
    core_->ApplyEdge(edge);
    KeepSliding();
    EdgeApplied();
}

void TAppBar::SetSlideTime(int ms) {
    core_->Data().SetSlideTime(ms);
    // An interval of 0 would fire on every pass of the event loop, so the timer falls back to 400
    // ms while the record keeps the value given.
    auto_hide_timer_.setInterval(ms > 0 ? ms : 400);
}

bool TAppBar::LoadState() {
    const auto screens = ScreenRects();
    const bool loaded = LoadCambarData(core_->Data(), screens);
    // Loading replaces the record without touching the timer, so the interval is set again here.
    // The window itself is not moved.
    if (loaded) SetSlideTime(core_->Data().SlideTime());
    return loaded;
}

bool TAppBar::SaveState() { return SaveCambarData(core_->Data()); }

void TAppBar::Tick() {
    core_->AutoHideTick();
    KeepSliding();
}

void TAppBar::KeepSliding() {
    // Starting a running timer again would put off its next frame by a full interval.
    if (core_->Sliding() && !slide_timer_.isActive()) slide_timer_.start();
}

std::optional<BarSide> TAppBar::SideAt(const QPoint& local) const {
    const bool l = local.x() < kSizeGrip;
    const bool r = local.x() >= width() - kSizeGrip;
    const bool t = local.y() < kSizeGrip;
    const bool b = local.y() >= height() - kSizeGrip;
    BarHit raw = BarHit::Client;
    // Corners win over plain sides, and left or top wins where the grips overlap: in a bar 6
    // pixels wide, x = 3 counts as left.
    if (t) raw = l ? BarHit::TopLeft : r ? BarHit::TopRight : BarHit::Top;
    else if (b) raw = l ? BarHit::BottomLeft : r ? BarHit::BottomRight : BarHit::Bottom;
    else if (l) raw = BarHit::Left;
    else if (r) raw = BarHit::Right;
    if (raw == BarHit::Client) return std::nullopt;
    const QPoint g = mapToGlobal(local);
    const QPoint c = mapToGlobal(QPoint(kSizeGrip, kSizeGrip));
    const BarRect client = BarRect::FromSize(c.x(), c.y(), width() - 2 * kSizeGrip,
                                             height() - 2 * kSizeGrip);
    // The core may change the raw side under the bar's rules; the point and the client rectangle
    // are both in global coordinates. When the answer is no side, a press here moves the bar
    // instead.
    switch (core_->HitTest(raw, false, false, g.x(), g.y(), client)) {
        case BarHit::Left: return BarSide::Left;
        case BarHit::Right: return BarSide::Right;
        case BarHit::Top: return BarSide::Top;
        case BarHit::Bottom: return BarSide::Bottom;
        case BarHit::TopLeft: return BarSide::TopLeft;
        case BarHit::TopRight: return BarSide::TopRight;
        case BarHit::BottomLeft: return BarSide::BottomLeft;
        case BarHit::BottomRight: return BarSide::BottomRight;
        default: return std::nullopt;
    }
}

void TAppBar::BeginBarDrag(const QPoint& global) {
    const auto side = SideAt(mapFromGlobal(global));
    drag_ = side ? Drag::Size : Drag::Move;
    if (side) side_ = *side;
    // Size drags pass through here too, since EndBarDrag calls EndMove after either kind.
    core_->BeginMove();
    drag_from_ = global;
    rect_from_ = host_->WindowRect();
}

void TAppBar::ContinueBarDrag(const QPoint& global) {
    if (drag_ == Drag::None) return;
    const QPoint d = global - drag_from_;
    BarRect r = rect_from_;
    if (drag_ == Drag::Move) {
        // Each step moves the last proposal, as a window manager's move loop does.
        r = {r.left + d.x(), r.top + d.y(), r.right + d.x(), r.bottom + d.y()};
        core_->Moving(global.x(), global.y(), r);
        drag_from_ = global;
        rect_from_ = r;
    } else {
        // A size drag keeps the press point and the starting rectangle, so each step is worked out
        // from the whole pointer travel and snapping in Sizing does not build up.
        const bool left = side_ == BarSide::Left || side_ == BarSide::TopLeft ||
                          side_ == BarSide::BottomLeft;
        const bool right = side_ == BarSide::Right || side_ == BarSide::TopRight ||
                           side_ == BarSide::BottomRight;
        const bool top = side_ == BarSide::Top || side_ == BarSide::TopLeft ||
                         side_ == BarSide::TopRight;
        const bool bottom = side_ == BarSide::Bottom || side_ == BarSide::BottomLeft ||
                            side_ == BarSide::BottomRight;
        const BarLimits lim = core_->Limits();
        // The minimum wins over the maximum, and a maximum of 0 means no upper limit.
        const auto clamp = [](int v, int lo, int hi) { return v < lo ? lo : (hi > 0 && v > hi ? hi : v); };
        // The opposite side stays put: with left 100, right 300 and the pointer 30 to the right,
        // the width is 170 and left becomes 130; a minimum of 180 would stop it at 120.
        if (left) r.left = r.right - clamp(r.Width() - d.x(), lim.min_width, lim.max_width);
        if (right) r.right = r.left + clamp(r.Width() + d.x(), lim.min_width, lim.max_width);
        if (top) r.top = r.bottom - clamp(r.Height() - d.y(), lim.min_height, lim.max_height);
        if (bottom) r.bottom = r.top + clamp(r.Height() + d.y(), lim.min_height, lim.max_height);
        core_->Sizing(side_, r);
    }
    host_->MoveWindow(r);
}

void TAppBar::EndBarDrag() {
    if (drag_ == Drag::None) return;
    drag_ = Drag::None;
    core_->EndMove();
    KeepSliding();
    EdgeApplied();
}

void TAppBar::enterEvent(QEnterEvent* event) {
    // The pointer over an auto-hidden bar brings it out.
    core_->ShowOrHide(true);
    KeepSliding();
    QWidget::enterEvent(event);
}

void TAppBar::changeEvent(QEvent* event) {
    // The event comes for gaining and losing activation alike; only losing it asks the bar to
    // hide.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        core_->ShowOrHide(false);
        KeepSliding();
    }
    QWidget::changeEvent(event);
}

void TAppBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Global coordinates, because the window moves under the pointer and local ones would
        // shift with it.
        BeginBarDrag(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TAppBar::mouseMoveEvent(QMouseEvent* event) {
    if (BarDragging()) {
        ContinueBarDrag(event->globalPosition().toPoint());
        return;
    }
    // Reached with no button held because the constructor turns mouse tracking on.
    const auto side = SideAt(event->position().toPoint());
    if (!side) unsetCursor();
    else if (*side == BarSide::Left || *side == BarSide::Right) setCursor(Qt::SizeHorCursor);
    else if (*side == BarSide::Top || *side == BarSide::Bottom) setCursor(Qt::SizeVerCursor);
    else setCursor(Qt::SizeAllCursor);
    QWidget::mouseMoveEvent(event);
}

void TAppBar::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button leaves the drag running.
    if (event->button() == Qt::LeftButton && BarDragging()) {
        EndBarDrag();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace vdl::ui
