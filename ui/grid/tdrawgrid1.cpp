/*
 * Paints equal cells in a scrolling viewport and maps between cells and pixels. The vertical
 * scroll bar's value is the index of the top row, and painting, hit testing and cell rectangles
 * all read it. A change of row count, row height or widget size has to be followed by
 * UpdateScrollRange, or the bar's range no longer fits the rows.
 */
#include "ui/grid/tdrawgrid1.h"

#include <algorithm>

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace vdl::ui {

TDrawGrid1::TDrawGrid1(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
}

void TDrawGrid1::SetColCount(int cols) {
    cols_ = std::max(1, cols);
    UpdateScrollRange();
    viewport()->update();
}
void TDrawGrid1::SetRowCount(int rows) {
    rows_ = std::max(0, rows);
    UpdateScrollRange();
    viewport()->update();
}
void TDrawGrid1::SetDefaultColWidth(int w) {
    col_width_ = std::max(1, w);
    viewport()->update();
}
void TDrawGrid1::SetDefaultRowHeight(int h) {
    row_height_ = std::max(1, h);
    UpdateScrollRange();
    viewport()->update();
}

void TDrawGrid1::SetCurrentCell(int col, int row) {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
    col_ = col;
    row_ = row;
    // Keep the current row in view.
    QScrollBar* bar = verticalScrollBar();
    if (row < bar->value()) bar->setValue(row);
    const int visible = std::max(1, viewport()->height() / row_height_);
    // Scrolls just far enough to make the row the last whole one: with 4 visible rows and the bar
    // at 0, row 5 sets it to 2, showing rows 2 to 5.
    if (row >= bar->value() + visible) bar->setValue(row - visible + 1);
}

QRect TDrawGrid1::CellRect(int col, int row) const {
    const int top_row = verticalScrollBar()->value();
    return {col * col_width_, (row - top_row) * row_height_, col_width_, row_height_};
}

bool TDrawGrid1::CellAt(QPoint point, int& col, int& row) const {
    // Integer division rounds toward zero, so without this test x = -5 would land in column 0.
    if (point.x() < 0 || point.y() < 0) return false;
    col = point.x() / col_width_;
    row = point.y() / row_height_ + verticalScrollBar()->value();
    return col < cols_ && row < rows_;
}

void TDrawGrid1::InvalidateCell(int col, int row) {
    viewport()->update(CellRect(col, row));
}

void TDrawGrid1::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.fillRect(event->rect(), palette().color(QPalette::Base));
    const int top_row = verticalScrollBar()->value();
    // One more than the whole rows that fit, for the row cut off at the bottom edge.
    const int visible_rows = viewport()->height() / row_height_ + 1;
    for (int row = top_row; row < std::min(rows_, top_row + visible_rows); ++row) {
        for (int col = 0; col < cols_; ++col) {
            const QRect r = CellRect(col, row);
            if (!r.intersects(event->rect())) continue;
            p.save();
            p.setClipRect(r);
            DrawCell(p, col, row, r);
            p.restore();
        }
    }
}

void TDrawGrid1::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void TDrawGrid1::scrollContentsBy(int, int) {
    viewport()->update();
}

void TDrawGrid1::UpdateScrollRange() {
    const int visible = std::max(1, viewport()->height() / row_height_);
    // 10 rows with 4 visible give a range of 0 to 6, so the last page ends on row 9.
    verticalScrollBar()->setRange(0, std::max(0, rows_ - visible));
    verticalScrollBar()->setPageStep(visible);
}

}  // namespace vdl::ui
