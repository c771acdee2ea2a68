#include "ui/editors/editorimage.h"

#include <QMouseEvent>
#include <QPainter>

namespace vdl::ui {

EditorImage::EditorImage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image1"));
    setFixedSize(320, 240);
    setCursor(Qt::PointingHandCursor);
}

void EditorImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void EditorImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

void EditorImage::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (OnDown) OnDown(at.x(), at.y(), event->button() == Qt::LeftButton);
}

void EditorImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (OnMove) OnMove(at.x(), at.y());
}

void EditorImage::mouseReleaseEvent(QMouseEvent* event) {
    if (OnUp) OnUp(event->button() == Qt::LeftButton);
}

}  // namespace vdl::ui
