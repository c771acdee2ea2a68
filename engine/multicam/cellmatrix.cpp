/*
 * Numbers, looks up and sizes the cells of a camera grid, with sides clamped before they index or
 * divide.
 */
#include "engine/multicam/cellmatrix.h"

#include <algorithm>

namespace vdl::engine {

int ClampGridSide(int value) {
    return std::clamp(value, 1, kMaxGridSide);
}

void FillCells(CellMatrix& cells, int rows, int cols) {
    cells.fill(0);
    rows = ClampGridSide(rows);
    cols = ClampGridSide(cols);
    int n = 1;
    // Rows lie 11 apart whatever the grid's width: 2 x 2 puts 1, 2 at indexes 0, 1 and 3, 4 at 11,
    // 12.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) cells[static_cast<std::size_t>(CellIndex(r, c))] = n++;
}

int CellCamera(const CellMatrix& cells, int row, int col, int count) {
    if (row < 0 || col < 0 || row >= kCellStride || col >= kCellStride) return 0;
    const int n = cells[static_cast<std::size_t>(CellIndex(row, col))];
    return n >= 1 && n <= count ? n : 0;
}

namespace {

int Margin(int sides) {
    const int k = 7 - sides;
    return k > 1 ? k : 2;
}

}  // namespace

CellSize MultiCamCellSize(int grid_width, int grid_height, int rows, int cols) {
    rows = ClampGridSide(rows);
    cols = ClampGridSide(cols);
    // For 640 pixels and 2 columns: 320 - 5 = 315. A tiny grid gives 0, not a negative size.
    return {std::max(0, grid_width / cols - Margin(cols)),
            std::max(0, grid_height / rows - Margin(rows))};
}

}  // namespace vdl::engine
