/*
 * Shows a picture at its own scale, passes mouse events to whichever callbacks are set, and loads
 * a camera's picture for the editors with a message when that fails.
 */
#include "ui/editors/editorimage.h"

#include <QMouseEvent>
#include <QPainter>

#include "alarms/editors/motionbitmapfiles.h"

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
    // Drawn unscaled from the top left corner, so widget coordinates are picture coordinates.
    p.drawImage(0, 0, picture_);
}

void EditorImage::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (OnDown) OnDown(at.x(), at.y(), event->button() == Qt::LeftButton);
}

// Mouse tracking is not turned on here, so by default Qt sends moves only while a button is held.
void EditorImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (OnMove) OnMove(at.x(), at.y());
}

void EditorImage::mouseReleaseEvent(QMouseEvent* event) {
    if (OnUp) OnUp(event->button() == Qt::LeftButton);
}

std::optional<QImage> EditorPicture(Prompter& prompter, const std::string& camera_folder,
                                    bool turn) {
    QImage picture;
    const auto load = vdl::alarms::LoadEditorPicture(camera_folder, turn, picture);
    if (load == vdl::alarms::PictureLoad::Missing) {
        prompter.ShowMessage(vdl::alarms::kTakePictureFirst, MessageKind::Information);
        return std::nullopt;
    }
    // Unlike a missing picture, this does not end the edit: the picture the loader left is
    // returned after the message.
    if (load == vdl::alarms::PictureLoad::Unreadable)
        prompter.ShowMessage(vdl::alarms::kPictureLoadProblem, MessageKind::Warning);
    return picture;
}

}  // namespace vdl::ui
