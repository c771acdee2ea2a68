/*
 * Answers the docking bar's questions from the window's own geometry and flags, the primary screen
 * and Qt's pointer, keyboard and style. Stacking and frame changes both go through SetFlag.
 */
#include "ui/appbar/widgetdesktophost.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

namespace vdl::ui {

namespace {

BarRect FromQRect(const QRect& r) { return BarRect::FromSize(r.x(), r.y(), r.width(), r.height()); }

}  // namespace

BarRect WidgetDesktopHost::Screen() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    // With no primary screen a size of 1024 by 768 is assumed, and WorkArea then returns the same
    // rectangle.
    if (!s) return {0, 0, 1024, 768};
    return BarRect::FromSize(0, 0, s->geometry().width(), s->geometry().height());
}

BarRect WidgetDesktopHost::WorkArea() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? FromQRect(s->availableGeometry()) : Screen();
}

BarRect WidgetDesktopHost::WindowRect() const {
    const QPoint at = window_.frameGeometry().topLeft();
    return BarRect::FromSize(at.x(), at.y(), window_.width(), window_.height());
}

void WidgetDesktopHost::MoveWindow(const BarRect& rect) {
    window_.move(rect.left, rect.top);
    // Keeps at least one pixel each way, as a decoded float rectangle may be empty.
    window_.resize(rect.Width() > 0 ? rect.Width() : 1, rect.Height() > 0 ? rect.Height() : 1);
}

void WidgetDesktopHost::SetFlag(Qt::WindowType flag, bool on) {
    // Returning early on an unchanged flag spares a shown window being hidden and shown again.
    if (window_.windowFlags().testFlag(flag) == on) return;
    // Read before the change, which hides the window; one that was already hidden stays so.
    const bool shown = window_.isVisible();
    window_.setWindowFlag(flag, on);
    if (shown) window_.show();
}

void WidgetDesktopHost::SetStacking(BarStacking stacking) {
    SetFlag(Qt::WindowStaysOnTopHint, stacking == BarStacking::Topmost);
    SetFlag(Qt::WindowStaysOnBottomHint, stacking == BarStacking::Bottom);
}

void WidgetDesktopHost::SetFloatingFrame(bool floating) {
    SetFlag(Qt::FramelessWindowHint, !floating);
}

void WidgetDesktopHost::CursorPos(int& x, int& y) const {
    const QPoint p = QCursor::pos();
    x = p.x();
    y = p.y();
}

bool WidgetDesktopHost::CtrlDown() const {
    // Asks for the keys held now; keyboardModifiers() would give the state as of the last event.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

int WidgetDesktopHost::ScrollBarWidth() const {
    return window_.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

}  // namespace vdl::ui
