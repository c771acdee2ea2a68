#pragma once
// The motion highlight: which rectangles of the shown picture frame the changed cells of the
// camera's last comparison.
#include <vector>

#include <QRect>
#include <QSize>

#include "analysis/blockmap.h"

namespace vdl::ui {

// block_size is the side of a cell on the full-size picture; picture is the full size and
// shown the size it is painted at. For a turned picture the map (made from the camera's
// unturned frame) is read mirrored in both directions. Cells the map does not hold are
// never framed; a block size below 1 frames nothing.
std::vector<QRect> MotionRectangles(const vdl::analysis::BlockMap& map, int block_size, QSize picture,
                                    QSize shown, bool turned);

}  // namespace vdl::ui
