/*
 * Starts a drag of the current camera from the live picture by filtering the picture's mouse
 * events. A left press records the start point, a release forgets it, and a move far enough from
 * it with a camera current starts the drag.
 */
#include "ui/multicam/livepicturedrag.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QWidget>

#include "ui/grid/tdraggedwebcam.h"

namespace vdl::ui {

LivePictureDrag::LivePictureDrag(QWidget& picture, std::function<int()> current, QObject* parent)
    : QObject(parent), picture_(picture), current_(std::move(current)) {
    picture_.installEventFilter(this);
}

std::optional<int> LivePictureDrag::DragCamera(QPoint from, QPoint to) const {
    // The distance is horizontal plus vertical: a move of 4 and 5 pixels counts as 9, too short
    // when the drag distance is 10.
    if ((to - from).manhattanLength() < QApplication::startDragDistance()) return std::nullopt;
    const int n = current_ ? current_() : 0;
    if (n < 1) return std::nullopt;
    return n;
}

bool LivePictureDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &picture_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) pressed_at_ = e->position().toPoint();
            break;
        }
        case QEvent::MouseButtonRelease:
            pressed_at_.reset();
            break;
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (!pressed_at_ || !(e->buttons() & Qt::LeftButton)) break;
            if (auto camera = DragCamera(*pressed_at_, e->position().toPoint())) {
                // Cleared before the drag, because exec() runs until the drop and the picture may
                // not get the button's release.
                pressed_at_.reset();
                Image1aStartDrag(*camera);
                // Only the move that starts a drag is kept from the picture; presses, releases and
                // other moves pass on.
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void LivePictureDrag::Image1aStartDrag(int camera) {
    // The picture becomes the drag's source, which MultiCamGrid requires to be set. Qt deletes the
    // drag object itself.
    auto* drag = new QDrag(&picture_);
    drag->setMimeData(tdraggedwebcam{camera}.ToMime());
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

}  // namespace vdl::ui
