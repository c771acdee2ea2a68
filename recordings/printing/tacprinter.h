#pragma once
// The printer object: pictures are laid out on paper in a grid of rows x columns cells, filled
// across each row and then down. A page is its own print document: it is sent as soon as it is
// full, or when the operator sends it; a partly filled page stays open until then.
//
// Cell edges are rounded to the nearest device pixel with halves to even; the margins between
// cells and at the page's edges are one hundredth of the page's width and height.
#include <cstdint>
#include <span>

#include <QImage>
#include <QRect>

#include "recordings/printing/printbackend.h"

namespace vdl::rec {

inline constexpr const char* kPrintNoCells = "Ei yhtään kuvaa sivua kohden!";
inline constexpr const char* kPrintBusy = "Et voi muuttaa tulostaessa";
inline constexpr const char* kPrintNothing = "Ei mitään tulostettavaa!";

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4).
std::int64_t RoundHalfEven(double v);

class tacprinter {
  public:
    explicit tacprinter(PrintBackend& backend) : backend_(backend) {}

    // Raise kPrintBusy while a page is open.
    void SetRows(int n);
    void SetColumns(int n);
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    bool Printing() const { return printing_; }
    int CellsUsed() const { return cells_used_; }
    double MarginFraction() const { return margin_; }
    bool Landscape() const { return backend_.Landscape(); }

    // Opens a document when none is open; raises kPrintNoCells for a grid of no cells.
    void BeginJob();
    // Prints a JPEG picture in the next cell. With a screen depth below 9 bits per pixel the
    // picture goes through an 8-bit re-encoding with a 256-colour palette, as a palette display
    // shows it. Raises VdlError for a picture that cannot be decoded.
    void PrintJPEG(std::span<const std::uint8_t> jpeg, int colour_depth);
    // Prints a bitmap in the next cell; a full page is sent at once. An empty bitmap raises
    // kPrintNothing and places nothing.
    void PrintBitmap(const QImage& bitmap);
    // Sends the open page.
    void EndJob();
    // Drops the open page.
    void AbortJob();

    // Cell n (from 1) of the page in device pixels.
    QRect CellRect(int n) const;
    // Where a bitmap of this size goes in a cell: centred, keeping its aspect; an odd spare
    // pixel stays with the picture. Empty when the cell or the bitmap has no area.
    static QRect FitInCell(const QRect& cell, QSize bitmap);

  private:
    void NextPageIfFull();
    void DrawCell(const QImage& bitmap);

    PrintBackend& backend_;
    bool printing_ = false;
    int cells_used_ = 0;
    int rows_ = 1;
    int columns_ = 1;
    double margin_ = 0.01;
};

}  // namespace vdl::rec
