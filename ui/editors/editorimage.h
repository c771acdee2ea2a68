#pragma once
// The editors' picture control (Image1): a fixed 320 x 240 picture that reports the mouse in
// picture coordinates.
#include <functional>

#include <QImage>
#include <QWidget>

namespace vdl::ui {

class EditorImage : public QWidget {
    Q_OBJECT
  public:
    explicit EditorImage(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

    std::function<void(int x, int y, bool left)> OnDown;
    std::function<void(int x, int y)> OnMove;
    std::function<void(bool left)> OnUp;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QImage picture_;
};

}  // namespace vdl::ui
