#pragma once
// What the print-status window shows of the printer object: the value texts and the page
// sketch, a grey page with the grid's cells, those used green with a solid outline, the rest
// grey with a dotted one.
#include <string>

#include <QColor>
#include <QImage>
#include <QRect>

namespace vdl::rec {

class tacprinter;

struct PrintStatusTexts {
    std::string orientation, columns, rows, per_page, used;
};

PrintStatusTexts PrintStatusValues(const tacprinter& printer);

inline constexpr int kSketchSize = 140;

// The page within the square sketch: landscape as wide as the sketch and 3/4 of that high,
// centred vertically; portrait the other way round, centred horizontally.
QRect SketchPage(bool landscape);
// Cell n (from 1, across each row) of the sketch page.
QRect SketchCell(const QRect& page, int rows, int columns, int n);
QImage DrawPrintStatusSketch(int rows, int columns, int used, bool landscape, QColor face);

}  // namespace vdl::rec
