/*
 * Works out how large a picture is shown and where it sits, in plain numbers. ZoomTargetSize turns
 * the picture size, mode and box into a shown size; CentredOrigin places that size in the box, and
 * PlaceBevels builds the two frames from the same origin, so frames and picture line up.
 */
#include "ui/liveview/zoomgeometry.h"

#include <algorithm>
#include <cmath>

namespace vdl::ui {

bool IsZoomMode(int mode) {
    return mode == kZoomStretch || mode == kZoomFit ||
           (mode >= kZoomSmallest && mode <= kZoomLargest);
}

int ZoomIn(int mode) {
    // Also catches 0, which is not a mode; the fixed modes step up by one and stop at 7.
    if (mode <= 0) return 5;
    return std::min(mode + 1, kZoomLargest);
}

int ZoomOut(int mode) {
    // Mode 1 goes up to 3 as well, so stepping out reaches 25 % only from mode 2 and then jumps
    // back to 75 %.
    if (mode < 2) return 3;
    return mode - 1;
}

std::string ZoomLabel(int mode) {
    switch (mode) {
        case kZoomStretch:
            return "(Venytä)";
        case kZoomFit:
            return "(Sovita)";
        case 1:
            return " (25%)";
        case 2:
            return " (50%) ";
        case 3:
            return " (75%)";
        case 4:
            return " (100%)";
        case 5:
            return " (150%) ";
        case 6:
            return " (200%) ";
        case 7:
            return " (300%) ";
        default:
            return "";
    }
}

namespace {

QSize FixedZoom(QSize p, int mode) {
    const int W = p.width();
    const int H = p.height();
    switch (mode) {
        case 1:
            return {W / 4, H / 4};
        case 2:
            return {W / 2, H / 2};
        case 3:
            // Dividing first drops the remainder before scaling: a width of 1023 gives 255 * 3 =
            // 765, not 767.
            return {(W / 4) * 3, (H / 4) * 3};
        case 4:
            return {W, H};
        case 5:
            return {(W / 2) * 3, (H / 2) * 3};
        case 6:
            return {2 * W, 2 * H};
        default:
            return {3 * W, 3 * H};
    }
}

}  // namespace

std::optional<QSize> ZoomTargetSize(QSize picture, int mode, QSize box) {
    if (picture.width() <= 0 || picture.height() <= 0 || !IsZoomMode(mode)) return std::nullopt;
    QSize size;
    if (mode > 0) {
        size = FixedZoom(picture, mode);
    } else {
        const int sw = box.width();
        const int sh = box.height();
        // The ratio of the inner box divides by its height: a box of 8 pixels or less has no
        // inside to fit into, and nothing is painted.
        if (sw - 8 <= 0 || sh - 8 <= 0) return std::nullopt;
        // Compares the shapes to find the limiting side. A 408x408 box has b = 1; an 800x400
        // picture has p = 2, so the width is 400 and the height 408 / 2 - 8 = 196. The margin
        // comes off after scaling, so the proportions are only approximate.
        const double b = double(sw - 8) / double(sh - 8);
        const double p = double(picture.width()) / double(picture.height());
        if (p > b) {
            size = {sw - 8, int(std::trunc(sh * b / p)) - 8};
        } else if (p < b) {
            size = {int(std::trunc(sw * p / b)) - 8, sh - 8};
        } else {
            size = {sw - 8, sh - 8};
        }
        // Fit never enlarges: a 300x100 picture in that box would become 400x128, but keeps its
        // own size; stretch takes the 400x128.
        if (mode == kZoomFit && picture.width() < size.width() &&
            picture.height() < size.height()) {
            size = picture;
        }
    }
    // Very long pictures end here: 1000x10 in a 408x408 box gives a height of 4 - 8 = -4.
    if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
    return size;
}

QPoint CentredOrigin(QSize box, QSize shown) {
    return {std::max(0, (box.width() - shown.width()) / 2),
            std::max(0, (box.height() - shown.height()) / 2)};
}

BevelPlacement PlaceBevels(QSize box, QSize shown) {
    const QPoint at = CentredOrigin(box, shown);
    BevelPlacement b;
    // The outer frame reaches 10 pixels out, so an origin of 11 leaves one pixel free. A 600x400
    // picture in a 640x480 box sits at (20, 40), and its outer frame starts at (10, 30) and
    // measures 620x420.
    if (at.x() < 11 || at.y() < 11) return b;
    b.visible = true;
    b.inner = QRect(at.x() - 4, at.y() - 4, shown.width() + 8, shown.height() + 8);
    b.outer = QRect(at.x() - 10, at.y() - 10, shown.width() + 20, shown.height() + 20);
    return b;
}

}  // namespace vdl::ui
