#include "analysis/cellcomparison.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/motionbitmaps.h"

namespace vdl::analysis {

namespace {

struct CellSums {
    std::uint64_t s1 = 0;
    std::uint64_t s2 = 0;
    std::uint64_t n = 0;
};

// Per-column sums of the rows of the current cell row, folded into the cells at the end of
// the cell row. Adding a row is then one branch-free pass along it, whatever the cell size.
struct ColumnSums {
    std::vector<std::uint32_t> s1, s2, n;
    explicit ColumnSums(std::size_t width) : s1(width), s2(width), n(width) {}
};

// 32-bit column sums hold this many rows of 765 each without overflow.
constexpr std::int64_t kRowsPerFold = 4096;

template <int Bpp>
inline std::uint32_t Brightness(const std::uint8_t* row, std::size_t x) {
    if constexpr (Bpp == 1) {
        return 3u * row[x];
    } else {
        const std::uint8_t* p = row + 3 * x;
        return std::uint32_t{p[0]} + p[1] + p[2];
    }
}

// select, when not null, holds 1 for every pixel of the row that counts and 0 for the others.
template <int BppA, int BppB, bool Selected>
void AddRow(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* select,
            ColumnSums& cols) {
    const std::size_t width = cols.s1.size();
    std::uint32_t* s1 = cols.s1.data();
    std::uint32_t* s2 = cols.s2.data();
    for (std::size_t x = 0; x < width; ++x) {
        if constexpr (Selected) {
            const std::uint32_t keep = select[x];
            s1[x] += Brightness<BppA>(a, x) * keep;
            s2[x] += Brightness<BppB>(b, x) * keep;
        } else {
            s1[x] += Brightness<BppA>(a, x);
            s2[x] += Brightness<BppB>(b, x);
        }
    }
    if constexpr (Selected) {
        std::uint32_t* n = cols.n.data();
        for (std::size_t x = 0; x < width; ++x) n[x] += select[x];
    }
}

using RowAdder = void (*)(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                          ColumnSums&);

template <bool Selected>
RowAdder PickAdder(bool grey_a, bool grey_b) {
    if (grey_a) return grey_b ? AddRow<1, 1, Selected> : AddRow<1, 3, Selected>;
    return grey_b ? AddRow<3, 1, Selected> : AddRow<3, 3, Selected>;
}

// Moves the column sums into their cells and clears them. rows: rows summed without a
// selection (every pixel counts).
void Fold(ColumnSums& cols, std::int64_t side, bool selected, std::uint64_t rows,
          std::vector<CellSums>& cells) {
    const std::size_t width = cols.s1.size();
    std::size_t x = 0;
    for (CellSums& cell : cells) {
        const std::size_t x1 = std::min(x + static_cast<std::size_t>(side), width);
        std::uint64_t s1 = 0, s2 = 0, n = 0;
        for (std::size_t i = x; i < x1; ++i) {
            s1 += cols.s1[i];
            s2 += cols.s2[i];
            n += cols.n[i];
        }
        cell.s1 += s1;
        cell.s2 += s2;
        cell.n += selected ? n : rows * (x1 - x);
        x = x1;
    }
    std::fill(cols.s1.begin(), cols.s1.end(), 0u);
    std::fill(cols.s2.begin(), cols.s2.end(), 0u);
    if (selected) std::fill(cols.n.begin(), cols.n.end(), 0u);
}

QImage Comparable(const QImage& image) {
    if (image.format() == QImage::Format_BGR888 || image.format() == QImage::Format_Grayscale8)
        return image;
    return image.convertToFormat(QImage::Format_BGR888);
}

bool CellChanged(const CellSums& c, const CellParams& p) {
    // Equal sums: a ratio of exactly 1, which no ratio limit of 1 or more exceeds. Most cells
    // of a quiet scene end here, without a division.
    if (c.s1 == c.s2 && p.ratio >= 1) return false;
    const double n = static_cast<double>(c.n);
    const double m1 = static_cast<double>(c.s1) / n;
    const double m2 = static_cast<double>(c.s2) / n;
    if (m1 < p.dark_limit && m2 < p.dark_limit) return false;  // dark in both pictures
    if (m1 == 0 || m2 == 0) return false;
    const double hi = std::max(m1, m2);
    const double lo = std::min(m1, m2);
    // hi / lo > ratio, decided by a multiplication unless the two are within rounding of each
    // other, where only the division itself gives the same answer every time.
    const double limit = lo * p.ratio;
    if (hi > limit * (1 + 1e-12)) return true;
    if (hi < limit * (1 - 1e-12)) return false;
    return hi / lo > p.ratio;
}

}  // namespace

MotionResult CompareCells(const QImage& first, const QImage& second, const CellParams& params,
                          PixelFilter filter, const QImage* filter_bitmap, BlockMap* map) {
    MotionResult result;
    if (map) map->Clear();
    if (first.size() != second.size() || params.cell_side <= 0) return result;

    const std::int64_t width = first.isNull() ? 0 : first.width();
    const std::int64_t height = first.isNull() ? 0 : first.height();
    if (width == 0 || height == 0) return result;

    // The mask or tripwire as one byte per picture pixel: 1 = the pixel counts.
    std::vector<std::uint8_t> select;
    if (filter == PixelFilter::OnTripwire) {
        if (!filter_bitmap || filter_bitmap->isNull()) return result;  // no tripwire, no crossing
        select =
            StretchedRedPlane(*filter_bitmap, static_cast<int>(width), static_cast<int>(height));
    } else if (filter == PixelFilter::Unmasked && filter_bitmap && !filter_bitmap->isNull()) {
        select =
            StretchedRedPlane(*filter_bitmap, static_cast<int>(width), static_cast<int>(height));
        for (std::uint8_t& s : select) s ^= 1;
    }
    // A camera set to use a mask it could not load compares unmasked rather than never
    // seeing motion again.

    const QImage a = Comparable(first);
    const QImage b = Comparable(second);
    if (a.isNull() || b.isNull()) return result;
    const bool selected = !select.empty();
    const RowAdder add = selected ? PickAdder<true>(a.depth() == 8, b.depth() == 8)
                                  : PickAdder<false>(a.depth() == 8, b.depth() == 8);

    const std::int64_t side = params.cell_side;
    const std::int64_t columns = (width + side - 1) / side;  // non-empty columns only
    const std::int64_t rows = (height + side - 1) / side;
    std::vector<CellSums> cells(static_cast<std::size_t>(columns));
    ColumnSums cols(static_cast<std::size_t>(width));
    std::uint64_t counted = 0;
    std::uint64_t changed = 0;

    for (std::int64_t r = 0; r < rows; ++r) {
        std::fill(cells.begin(), cells.end(), CellSums{});
        const std::int64_t y1 = std::min(r * side + side, height);
        std::int64_t pending = 0;
        for (std::int64_t y = r * side; y < y1; ++y) {
            const int yi = static_cast<int>(y);
            add(a.constScanLine(yi), b.constScanLine(yi),
                selected ? select.data() + y * width : nullptr, cols);
            if (++pending == kRowsPerFold) {
                Fold(cols, side, selected, static_cast<std::uint64_t>(pending), cells);
                pending = 0;
            }
        }
        if (pending) Fold(cols, side, selected, static_cast<std::uint64_t>(pending), cells);
        for (std::int64_t c = 0; c < columns; ++c) {
            const CellSums& cell = cells[static_cast<std::size_t>(c)];
            if (cell.n == 0) continue;  // every pixel masked, or off the tripwire
            ++counted;
            if (!CellChanged(cell, params)) continue;
            ++changed;
            if (map) map->Set(c, r);
        }
    }

    if (counted == 0) return result;
    const double share = static_cast<double>(changed * 100000 / counted);
    result.score = static_cast<int>(std::lround(std::sqrt(share)));
    result.code = result.score >= params.motion_score ? 0 : 1;
    return result;
}

}  // namespace vdl::analysis
