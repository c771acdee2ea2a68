/*
 * Paints a picture it doesn't own and passes mouse input to whichever callbacks are set.
 */
#include "ui/search/searchpicture.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vdl::ui {

SearchPicture::SearchPicture(int width, int height, QWidget* parent) : QWidget(parent) {
    setFixedSize(width, height);
    setObjectName("Image1");
}

void SearchPicture::Show(const QImage* picture) {
    picture_ = picture;
    // Needed even when the pointer is the same, because the owner may have drawn into the image
    // since the last paint.
    update();
}

void SearchPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (picture_)
        p.drawImage(0, 0, *picture_);
    else
        p.fillRect(rect(), palette().window());
}

void SearchPicture::mousePressEvent(QMouseEvent* event) {
    // Every button reports here, so a right press gives its position as well.
    if (Pressed) Pressed(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void SearchPicture::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && DoubleClicked) DoubleClicked();
}

void SearchPicture::contextMenuEvent(QContextMenuEvent* event) {
    if (MenuRequested) MenuRequested(event->globalPos());
}

}  // namespace vdl::ui
