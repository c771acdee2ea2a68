#pragma once
// The recordings tab's grid: 80 × 80 cells, one per entry of the browser's listing, each its
// thumbnail or icon with a caption. The browser (tdiskthumbmanager) decides everything; this
// widget feeds it mouse and keys and paints what it says.
#include <QAbstractScrollArea>
#include <QMenu>

#include "recordings/browser/tdiskthumbmanager.h"

namespace vdl::ui {

class DrawGrid12 final : public QAbstractScrollArea {
    Q_OBJECT

  public:
    DrawGrid12(vdl::rec::tdiskthumbmanager& manager, QWidget* parent = nullptr);

    // The grid's menu, popped up by the right button on a cell.
    void SetPopupMenu(QMenu* menu) { menu_ = menu; }
    // The cell of entry n in viewport coordinates (for tests and repaints).
    QRect CellRect(int n) const;
    int EntryAt(const QPoint& viewport_pos) const;  // 0 past the last cell row/column

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void UpdateScrollRange();
    void ScrollTo(int n);
    void DrawCell(QPainter& p, int n, const QRect& rect);

    vdl::rec::tdiskthumbmanager& manager_;
    QMenu* menu_ = nullptr;
    int pressed_n_ = 0;
};

}  // namespace vdl::ui
