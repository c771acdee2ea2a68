/*
 * Turns the printer object's state into label texts, and grid numbers passed by the caller into a
 * small picture of the page. The drawing takes the page rectangle from SketchPage and passes it to
 * SketchCell for each cell, so both work in the pixels of the square sketch.
 */
#include "recordings/printing/printstatus.h"

#include <QPainter>

#include "recordings/printing/tacprinter.h"

namespace vdl::rec {

PrintStatusTexts PrintStatusValues(const tacprinter& printer) {
    const auto value = [](int n) { return ": " + std::to_string(n); };
    return {printer.Landscape() ? ": Maisema" : ": Portrait", value(printer.Columns()),
            value(printer.Rows()), value(printer.Rows() * printer.Columns()),
            value(printer.CellsUsed())};
}

QRect SketchPage(bool landscape) {
    const int side = kSketchSize, short_side = kSketchSize * 3 / 4;
    if (landscape) return QRect(0, (side - short_side) / 2, side, short_side);
    return QRect((side - short_side) / 2, 0, short_side, side);
}

QRect SketchCell(const QRect& page, int rows, int columns, int n) {
    if (rows <= 0 || columns <= 0) return {};
    // A 5 pixel gap precedes each column and one more closes the row: 140 wide with 3 columns
    // gives (140 - 15 - 5) / 3 = 40.
    const int cw = (page.width() - columns * 5 - 5) / columns;
    const int ch = (page.height() - rows * 5 - 5) / rows;
    const int r = (n - 1) / columns, c = (n - 1) % columns;
    return QRect(page.left() + 5 + c * (cw + 5), page.top() + 5 + r * (ch + 5), cw, ch);
}

QImage DrawPrintStatusSketch(int rows, int columns, int used, bool landscape, QColor face) {
    QImage sketch(kSketchSize, kSketchSize, QImage::Format_RGB32);
    sketch.fill(face);
    QPainter p(&sketch);
    const QRect page = SketchPage(landscape);
    p.setPen(Qt::black);
    p.setBrush(Qt::gray);
    // A one-pixel outline reaches a pixel beyond the rectangle's size, hence the cut by 1.
    p.drawRect(page.adjusted(0, 0, -1, -1));
    for (int n = 1; n <= rows * columns; ++n) {
        const QRect cell = SketchCell(page, rows, columns, n);
        if (cell.width() <= 0 || cell.height() <= 0) continue;
        const bool filled = n <= used;
        p.setPen(QPen(Qt::black, 1, filled ? Qt::SolidLine : Qt::DotLine));
        p.setBrush(filled ? QColor(Qt::green) : QColor(Qt::gray));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    return sketch;
}

}  // namespace vdl::rec
