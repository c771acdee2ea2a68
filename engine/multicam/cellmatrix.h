#pragma once
// The camera layout of a multi-camera grid (the page and every display window): 11 x 11 camera
// numbers, the cell of row r and column c (from 0) at r * 11 + c; a value below 1 is an empty
// cell. A grid uses only its first rows x columns cells.
#include <array>
#include <cstdint>

namespace vdl::engine {

inline constexpr int kCellStride = 11;
inline constexpr int kCellCount = kCellStride * kCellStride;
inline constexpr int kMaxGridSide = 10;

using CellMatrix = std::array<std::int32_t, kCellCount>;

constexpr int CellIndex(int row, int col) {
    return row * kCellStride + col;
}

// Rows and columns of a multi-camera grid: 1..10 (a stored 0 or 50 would otherwise address
// cells past the matrix).
int ClampGridSide(int value);

// The cells in reading order get 1, 2, 3, ...; the rest of the matrix is emptied.
void FillCells(CellMatrix& cells, int rows, int cols);

// The camera a cell shows: 0 for an empty cell, a cell outside the grid and a number outside
// 1..count (a camera deleted since the layout was made).
int CellCamera(const CellMatrix& cells, int row, int col, int count);

// Cell size of a grid: the grid's size divided by the rows or columns, less 7 - sides when that
// is above 1, else less 2.
struct CellSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const CellSize&, const CellSize&) = default;
};
CellSize MultiCamCellSize(int grid_width, int grid_height, int rows, int cols);

}  // namespace vdl::engine
