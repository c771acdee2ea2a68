#pragma once
// The time line's picture box: it paints the search's picture (the graph machine's own image,
// not a copy, so drawing a bar costs no copy of the picture) and reports presses, double
// clicks and the context-menu request.
#include <functional>

#include <QImage>
#include <QPoint>
#include <QWidget>

namespace vdl::ui {

class SearchPicture final : public QWidget {
  public:
    SearchPicture(int width, int height, QWidget* parent = nullptr);
    // The picture shown from now on; null clears the box. The owner keeps it alive while it
    // is shown.
    void Show(const QImage* picture);
    const QImage* Shown() const { return picture_; }

    std::function<void(QPoint)> Pressed;
    std::function<void()> DoubleClicked;
    std::function<void(QPoint global)> MenuRequested;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    const QImage* picture_ = nullptr;
};

}  // namespace vdl::ui
