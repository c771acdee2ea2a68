/*
 * Places pictures one after another into the cells of a page grid. JPEG data is decoded and handed
 * to PrintBitmap, which opens a job when none is running, takes the next cell, draws the picture
 * fitted and centred there, and ends the job once the grid is full. A partly filled page waits in
 * the open document until EndJob sends it or AbortJob drops it. The grid is locked while a job
 * runs, because cell positions and the full-page test both depend on it.
 */
#include "recordings/printing/tacprinter.h"

#include <cmath>

#include "platform/error.h"
#include "platform/jpeg.h"

namespace vdl::rec {

using vdl::platform::VdlError;

// Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
std::int64_t RoundHalfEven(double v) {
    const double floor = std::floor(v);
    const double diff = v - floor;
    auto f = static_cast<std::int64_t>(floor);
    if (diff > 0.5) return f + 1;
    if (diff < 0.5) return f;
    return (f % 2 == 0) ? f : f + 1;
}

void tacprinter::SetRows(int n) {
    if (printing_) throw VdlError(kPrintBusy);
    rows_ = n;
}

void tacprinter::SetColumns(int n) {
    if (printing_) throw VdlError(kPrintBusy);
    columns_ = n;
}

void tacprinter::BeginJob() {
    if (printing_) return;
    if (rows_ <= 0 || columns_ <= 0) throw VdlError(kPrintNoCells);
    backend_.BeginDocument();
    // Set only after the backend has accepted the document, so a refusal leaves the object idle.
    printing_ = true;
    cells_used_ = 0;
}

void tacprinter::PrintJPEG(std::span<const std::uint8_t> jpeg, int colour_depth) {
    if (colour_depth < 9) {
        // A palette display: the picture as it would show there, 256 colours.
        const QImage picture = vdl::platform::DecodeJpeg(jpeg);
        const auto best = vdl::platform::EncodeJpeg(picture, 100);
        PrintBitmap(vdl::platform::DecodeJpegPalette(best, 256));
    } else {
        PrintBitmap(vdl::platform::DecodeJpeg(jpeg));
    }
}

void tacprinter::PrintBitmap(const QImage& bitmap) {
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        throw VdlError(kPrintNothing);
    if (!printing_) BeginJob();
    ++cells_used_;
    NextPageIfFull();
    DrawCell(bitmap);
    if (cells_used_ == rows_ * columns_) EndJob();
}

void tacprinter::NextPageIfFull() {
    if (!printing_ || cells_used_ <= rows_ * columns_) return;
    backend_.EndDocument();
    backend_.BeginDocument();
    // The picture being placed takes cell 1 of the new document; its old number would lie below
    // the last row.
    cells_used_ = 1;
}

void tacprinter::EndJob() {
    if (!printing_) return;
    // The object is idle again even when the printer refuses the page.
    printing_ = false;
    cells_used_ = 0;
    backend_.EndDocument();
}

void tacprinter::AbortJob() {
    if (!printing_) return;
    printing_ = false;
    cells_used_ = 0;
    backend_.AbortDocument();
}

QRect tacprinter::CellRect(int n) const {
    const QSize page = backend_.PageSize();
    const int pw = page.width(), ph = page.height();
    const int r = (n - 1) / columns_, c = (n - 1) % columns_;
    const auto mx = RoundHalfEven(pw * margin_);
    // Margins stand before, between and after the columns, one more than there are columns. With
    // pw 1000, mx 20 and 3 columns, cw is 920 / 3, rounded to 307, and the second cell starts at 2
    // * 20 + 307 = 347.
    const auto cw = RoundHalfEven(static_cast<double>(pw - mx * (columns_ + 1)) / columns_);
    const auto my = RoundHalfEven(ph * margin_);
    const auto ch = RoundHalfEven(static_cast<double>(ph - my * (rows_ + 1)) / rows_);
    const auto left = (c + 1) * mx + c * cw, right = (c + 1) * (mx + cw);
    const auto top = (r + 1) * my + r * ch, bottom = (r + 1) * (my + ch);
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

QRect tacprinter::FitInCell(const QRect& cell, QSize bitmap) {
    const int w = cell.width(), h = cell.height();
    // A page too small for its grid leaves cells without area; nothing can be drawn there.
    if (w <= 0 || h <= 0 || bitmap.width() <= 0 || bitmap.height() <= 0) return {};
    int left = cell.left(), top = cell.top(), right = left + w, bottom = top + h;
    // Compared as cross products: the same test as width/height ratios without rounding.
    const std::int64_t pw = std::int64_t{bitmap.width()} * h;
    const std::int64_t aw = std::int64_t{w} * bitmap.height();
    const double p = static_cast<double>(bitmap.width()) / bitmap.height();
    if (pw > aw) {
        const auto spare = h - RoundHalfEven(w / p);
        top += static_cast<int>(spare / 2);
        bottom -= static_cast<int>(spare / 2);
    } else if (pw < aw) {
        // A 640 x 480 bitmap in a 300 x 200 cell needs 267 of the width, so spare is 33; each side
        // gives up 16 and the odd pixel stays in the picture, 268 wide.
        const auto spare = w - RoundHalfEven(h * p);
        left += static_cast<int>(spare / 2);
        right -= static_cast<int>(spare / 2);
    }
    return QRect(left, top, right - left, bottom - top);
}

void tacprinter::DrawCell(const QImage& bitmap) {
    const QRect target = FitInCell(CellRect(cells_used_), bitmap.size());
    // The cell stays counted as used even though nothing is drawn, so a full page is still
    // reached.
    if (target.isEmpty()) return;
    backend_.StretchDraw(target, bitmap);
}

}  // namespace vdl::rec
