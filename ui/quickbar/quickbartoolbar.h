#pragma once
// tbrQuickBar: the quick bar's row of 92 x 72 camera buttons, laid out in rows of the width
// it has. It paints the buttons, starts button drags and takes drops; what a press or a drop
// means is decided by its owner through the callbacks.
#include <functional>
#include <optional>

#include <QImage>
#include <QWidget>

#include "ui/quickbar/quickbarbuttons.h"
#include "ui/quickbar/quickbarcameras.h"

namespace vdl::ui {

class QuickBarToolbar : public QWidget {
    Q_OBJECT
  public:
    // A drag of a bar button carries its index; it is taken only from this process.
    static constexpr const char* kButtonMimeType = "application/x-vardolin-quickbar-button";

    QuickBarToolbar(QuickBarButtons& buttons, const QuickBarCameras& cameras, QWidget* parent);

    // The button at a point of the toolbar, -1 for the empty part.
    int ButtonAt(const QPoint& point) const;
    QRect ButtonRect(int index) const;
    void UpdateCamera(int camera);

    std::function<void(int index, Qt::MouseButton button, QPoint local)> ButtonPressed;
    // A camera drag dropped: on a button (index) or on the empty part (-1).
    std::function<void(int camera, int target)> CameraDropped;
    // A button dragged onto another button (target) or the empty part (-1).
    std::function<void(int source, int target)> ButtonDropped;
    // Text or files from another program (the pointer brings a hidden bar out first).
    std::function<void()> ForeignDragEntered;
    std::function<void(const QString& text)> TextDropped;
    std::function<void(const QString& file)> FileDropped;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    int Columns() const;
    // How a drag at this point is taken: false refuses it.
    bool Accepts(const QDropEvent& event) const;

    QuickBarButtons& buttons_;
    const QuickBarCameras& cameras_;
    QImage frame_;
    std::optional<QPoint> press_at_;
    int pressed_ = -1;
};

}  // namespace vdl::ui
