#pragma once
// Image1aStartDrag: dragging the live picture carries the current camera, to be dropped on a
// cell of the multi-camera page or a display window. The press itself is left to the picture's
// other users (click-to-centre).
#include <functional>
#include <optional>

#include <QObject>
#include <QPoint>

class QWidget;

namespace vdl::ui {

class LivePictureDrag : public QObject {
    Q_OBJECT
  public:
    // current gives the current camera, 0 or below for none.
    LivePictureDrag(QWidget& picture, std::function<int()> current, QObject* parent = nullptr);

    // The drag's camera for a move of the left button from the press point; nullopt while
    // the move is shorter than the drag distance or no camera is current.
    std::optional<int> DragCamera(QPoint from, QPoint to) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Image1aStartDrag(int camera);

    QWidget& picture_;
    std::function<int()> current_;
    std::optional<QPoint> pressed_at_;
};

}  // namespace vdl::ui
