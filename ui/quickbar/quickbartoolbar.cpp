/*
 * Draws a grid of camera buttons over a button list shared by reference with its owner, and turns
 * mouse and drag events into callbacks. Geometry goes through Columns and ButtonRect, so painting,
 * hit testing and partial repaints agree after a resize. A press records pressed_ and press_at_,
 * which a later move turns into a drag. Accepts judges both the hover and the drop, and dropEvent
 * then picks the callback; an unset callback is skipped.
 */
#include "ui/quickbar/quickbartoolbar.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QPainter>
#include <QToolTip>

#include "ui/grid/tdraggedwebcam.h"
#include "ui/quickbar/quickbarpaint.h"

namespace vdl::ui {

namespace {

// Nullopt when the format is missing, the text is no number or the number is negative. Index 0 is
// a real button, so callers test the optional and not the value.
std::optional<int> DraggedButton(const QMimeData* data) {
    if (!data || !data->hasFormat(QuickBarToolbar::kButtonMimeType)) return std::nullopt;
    bool ok = false;
    const int index = data->data(QuickBarToolbar::kButtonMimeType).toInt(&ok);
    if (!ok || index < 0) return std::nullopt;
    return index;
}

bool IsForeignLink(const QMimeData* data) {
    return data && (data->hasText() || data->hasUrls());
}

}  // namespace

QuickBarToolbar::QuickBarToolbar(QuickBarButtons& buttons, const QuickBarCameras& cameras,
                                 QWidget* parent)
    : QWidget(parent), buttons_(buttons), cameras_(cameras), frame_(BuildButtonFrame()) {
    setObjectName("tbrQuickBar");
    setAcceptDrops(true);
    setAutoFillBackground(true);
}

// At least one column, even when the widget is narrower than a button, because ButtonRect divides
// by this.
int QuickBarToolbar::Columns() const {
    const int c = width() / kQuickButtonWidth;
    return c > 0 ? c : 1;
}

// Row by row from the left: at width 300 there are 3 columns, so index 5 is column 2, row 1 and
// its rectangle starts at (184, 72).
QRect QuickBarToolbar::ButtonRect(int index) const {
    const int c = Columns();
    return QRect((index % c) * kQuickButtonWidth, (index / c) * kQuickButtonHeight,
                 kQuickButtonWidth, kQuickButtonHeight);
}

int QuickBarToolbar::ButtonAt(const QPoint& point) const {
    for (int i = 0; i < buttons_.Count(); ++i)
        if (ButtonRect(i).contains(point)) return i;
    return -1;
}

void QuickBarToolbar::UpdateCamera(int camera) {
    // Only marks the buttons dirty: frames arriving faster than the screen repaints coalesce.
    for (int i = 0; i < buttons_.Count(); ++i)
        if (buttons_.At(i).tag == camera) update(ButtonRect(i));
}

void QuickBarToolbar::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    for (int i = 0; i < buttons_.Count(); ++i) {
        const QRect r = ButtonRect(i);
        if (!event->rect().intersects(r)) continue;
        const int n = buttons_.At(i).tag;
        // A button whose camera is gone stays blank.
        if (n > cameras_.Count() || !cameras_.Exists(n)) continue;
        DrawCameraButton(p, frame_, r.adjusted(0, 0, 0, -2),
                         cameras_.Motion(n) ? QColor(Qt::red) : QuickBarColours::Text(),
                         cameras_.Thumbnail(n));
    }
}

void QuickBarToolbar::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Kept for every mouse button, but press_at_ is set for the left one only, so just a left
    // press can become a drag.
    pressed_ = ButtonAt(at);
    press_at_.reset();
    if (pressed_ < 0) {
        event->ignore();  // the empty part: the bar's own drag
        return;
    }
    if (event->button() == Qt::LeftButton) press_at_ = at;
    if (ButtonPressed) ButtonPressed(pressed_, event->button(), at);
}

void QuickBarToolbar::mouseMoveEvent(QMouseEvent* event) {
    // The list can have shrunk since the press, so pressed_ is checked against it again before it
    // is used.
    if (!press_at_ || !(event->buttons() & Qt::LeftButton) || pressed_ < 0 ||
        pressed_ >= buttons_.Count())
        return;
    const QPoint at = event->position().toPoint();
    // The drag starts once the pointer has left the button, and not before the threshold.
    if (ButtonRect(pressed_).contains(at)) return;
    if ((at - *press_at_).manhattanLength() < QApplication::startDragDistance()) return;
    // Cleared before exec, which runs its own event loop until the drop: one press then starts one
    // drag at most.
    press_at_.reset();
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(kButtonMimeType, QByteArray::number(pressed_));
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

bool QuickBarToolbar::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int i = ButtonAt(help->pos());
        if (i >= 0)
            QToolTip::showText(help->globalPos(), QString::fromStdString(buttons_.At(i).hint), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

// A source object exists just for drags begun in this application. Over a button, a camera drag is
// taken, but a button drag has to come from this toolbar, whose list the index refers to, and from
// another button: 2 over 3 is taken, 2 over 2 refused.
bool QuickBarToolbar::Accepts(const QDropEvent& event) const {
    const QMimeData* data = event.mimeData();
    // Camera and button drags only from this process; another program's may look alike.
    if (event.source()) {
        const int target = ButtonAt(event.position().toPoint());
        const auto button = DraggedButton(data);
        if (target < 0) return true;  // the empty part takes every source
        if (tdraggedwebcam::FromMime(data)) return true;
        return button && event.source() == this && *button != target;
    }
    return IsForeignLink(data) && rect().contains(event.position().toPoint());
}

// Wider than Accepts: a drag from this process is let in whatever it carries, since Qt sends move
// events only after an accepted enter, and the move handler then decides point by point.
void QuickBarToolbar::dragEnterEvent(QDragEnterEvent* event) {
    const bool foreign = !event->source() && IsForeignLink(event->mimeData());
    if (!event->source() && !foreign) {
        event->ignore();
        return;
    }
    if (foreign && ForeignDragEntered) ForeignDragEntered();
    event->setDropAction(foreign ? Qt::CopyAction : event->proposedAction());
    event->accept();
}

void QuickBarToolbar::dragMoveEvent(QDragMoveEvent* event) {
    if (Accepts(*event)) {
        if (!event->source()) event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void QuickBarToolbar::dropEvent(QDropEvent* event) {
    if (!Accepts(*event)) {
        event->ignore();
        return;
    }
    const QMimeData* data = event->mimeData();
    const int target = ButtonAt(event->position().toPoint());
    if (!event->source()) {
        // A copy whatever was proposed, so that the other program isn't told its data was moved
        // away.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (data->hasUrls()) {
            for (const QUrl& url : data->urls())
                if (url.isLocalFile() && FileDropped) FileDropped(url.toLocalFile());
        } else if (data->hasText() && TextDropped) {
            TextDropped(data->text());
        }
        return;
    }
    event->acceptProposedAction();
    if (const auto camera = tdraggedwebcam::FromMime(data)) {
        if (CameraDropped) CameraDropped(camera->camera, target);
    } else if (const auto button = DraggedButton(data); button && event->source() == this) {
        if (ButtonDropped) ButtonDropped(*button, target);
    }
}

}  // namespace vdl::ui
