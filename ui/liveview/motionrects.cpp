/*
 * Turns the set cells of a block map into squares on the picture as painted, walking the grid in
 * shown positions and looking each one up in the map.
 */
#include "ui/liveview/motionrects.h"

#include <algorithm>
#include <cmath>

namespace vdl::ui {

std::vector<QRect> MotionRectangles(const vdl::analysis::BlockMap& map, int block_size, QSize picture,
                                    QSize shown, bool turned) {
    std::vector<QRect> rects;
    if (block_size < 1 || picture.width() <= 0 || picture.height() <= 0) return rects;
    // Whole cells only: a 100-pixel side with 16-pixel blocks gives 6, and the last 4 pixels are
    // never framed.
    const int columns = picture.width() / block_size;
    const int rows = picture.height() / block_size;
    // The width ratio serves both axes, so the shown size is expected to keep the picture's
    // proportions.
    const double e = double(shown.width()) / double(picture.width());
    const int side = int(std::lround(block_size * e));
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const int c = turned ? columns - 1 - x : x;
            const int r = turned ? rows - 1 - y : y;
            if (!map.At(c, r)) continue;
            rects.emplace_back(int(std::lround(x * block_size * e)),
                               int(std::lround(y * block_size * e)), side, side);
        }
    }
    return rects;
}

}  // namespace vdl::ui
