#pragma once
// A grid of equal cells drawn by the owner: the station's draw grid with one addition,
// InvalidateCell, which repaints a single cell. Subclasses draw cells in DrawCell; the grid
// scrolls by whole rows and keeps a current cell.
#include <QAbstractScrollArea>

namespace vdl::ui {

class TDrawGrid1 : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit TDrawGrid1(QWidget* parent = nullptr);

    int ColCount() const { return cols_; }
    int RowCount() const { return rows_; }
    void SetColCount(int cols);
    void SetRowCount(int rows);
    int DefaultColWidth() const { return col_width_; }
    int DefaultRowHeight() const { return row_height_; }
    void SetDefaultColWidth(int w);
    void SetDefaultRowHeight(int h);

    // The current cell.
    int Col() const { return col_; }
    int Row() const { return row_; }
    void SetCurrentCell(int col, int row);

    // The cell's rectangle in viewport coordinates.
    QRect CellRect(int col, int row) const;
    // The cell under a viewport point; false outside the cells.
    bool CellAt(QPoint point, int& col, int& row) const;
    void InvalidateCell(int col, int row);

  protected:
    virtual void DrawCell(QPainter& painter, int col, int row, const QRect& rect) = 0;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void UpdateScrollRange();

    int cols_ = 1;
    int rows_ = 0;
    int col_width_ = 64;
    int row_height_ = 24;
    int col_ = 0;
    int row_ = 0;
};

}  // namespace vdl::ui
