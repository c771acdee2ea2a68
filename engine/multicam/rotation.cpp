/*
 * Advances a grid through the enabled cameras, each cell continuing from the one before.
 */
#include "engine/multicam/rotation.h"

namespace vdl::engine {

int NextRotationCamera(int n, int count, const CameraEnabled& enabled) {
    const int start = n;
    for (int step = 0; step < count; ++step) {
        n = n + 1 > count || n + 1 < 1 ? 1 : n + 1;
        if (enabled(n)) return n;
        if (n == start) break;
    }
    return start;
}

bool RotateCells(CellMatrix& cells, int rows, int cols, int count, const CameraEnabled& enabled) {
    bool any = false;
    // With no camera enabled, the search would hand back its start and fill every cell with it.
    for (int n = 1; n <= count && !any; ++n) any = enabled(n);
    if (!any) return false;
    rows = ClampGridSide(rows);
    cols = ClampGridSide(cols);
    // Read before the loop overwrites it: with 6 enabled cameras, a 2 x 2 grid showing 1 to 4
    // becomes 5, 6, 1, 2.
    int n = cells[static_cast<std::size_t>(CellIndex(rows - 1, cols - 1))];
    n = NextRotationCamera(n, count, enabled);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            cells[static_cast<std::size_t>(CellIndex(r, c))] = n;
            n = NextRotationCamera(n, count, enabled);
        }
    }
    return true;
}

}  // namespace vdl::engine
