#include "ui/dialogowner.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWindow>

namespace vdl::ui {

namespace {

// Set on a dialog the first time it is placed: whether it was made to stay on top.
constexpr const char* kOwnStaysOnTop = "vdlOwnStaysOnTop";

bool StaysOnTop(const QWidget* w) {
    return w && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool Shown(const QWidget* w) {
    return w && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
}

// A shown window of the station, other than `dialog`, that stays on top.
bool AnyOtherStaysOnTop(const QWidget& dialog) {
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != &dialog && Shown(w) && StaysOnTop(w)) return true;
    return false;
}

// The window of `w`, or when that is hidden (a dialog that has just closed and is still the
// active window) the first shown window it belongs to.
QWidget* ShownWindowOf(QWidget* w) {
    while (w && !Shown(w->window())) w = w->window()->parentWidget();
    return w ? w->window() : nullptr;
}

}  // namespace

QWidget* ActingWindow(QWidget* fallback) {
    if (QWidget* modal = ShownWindowOf(QApplication::activeModalWidget())) return modal;
    if (QWidget* active = ShownWindowOf(QApplication::activeWindow())) return active;
    return fallback ? fallback->window() : nullptr;
}

void PlaceAboveActingWindow(QWidget& dialog) {
    if (!dialog.isWindow()) return;
    QVariant own = dialog.property(kOwnStaysOnTop);
    if (!own.isValid()) {
        own = StaysOnTop(&dialog);
        dialog.setProperty(kOwnStaysOnTop, own);
    }
    QWidget* owner = ActingWindow(dialog.parentWidget());
    if (owner == &dialog) owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    const bool on_top = own.toBool() || StaysOnTop(owner) || AnyOtherStaysOnTop(dialog);
    Qt::WindowFlags flags = dialog.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on_top);
    // Called while the dialog is being shown: its native window exists but is not mapped yet,
    // so the window manager reads the new state and owner when it maps it.
    if (flags != dialog.windowFlags()) dialog.overrideWindowFlags(flags);
    if (QWindow* handle = dialog.windowHandle()) {
        if (handle->flags() != flags) handle->setFlags(flags);
        if (owner && owner != &dialog && owner->windowHandle())
            handle->setTransientParent(owner->windowHandle());
    }
}

DialogOwnerFilter::DialogOwnerFilter() {
    qApp->installEventFilter(this);
}

DialogOwnerFilter::~DialogOwnerFilter() {
    qApp->removeEventFilter(this);
}

bool DialogOwnerFilter::eventFilter(QObject* watched, QEvent* event) {
    // The show event comes before the native window is mapped.
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && dialog->isModal()) PlaceAboveActingWindow(*dialog);
    }
    return false;
}

}  // namespace vdl::ui
