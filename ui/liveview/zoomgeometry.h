#pragma once
// The live view's geometry without widgets: the zoom modes and their labels, the size a picture
// is shown at for a mode and a scroll box, its centring and the two frame bevels around it.
#include <optional>
#include <string>

#include <QRect>
#include <QSize>

namespace vdl::ui {

// -2 stretch (always fill the box), -1 fit (shrink only when too big), 1..7 the fixed sizes
// 25, 50, 75, 100, 150, 200 and 300 percent.
inline constexpr int kZoomStretch = -2;
inline constexpr int kZoomFit = -1;
inline constexpr int kZoomActual = 4;
inline constexpr int kZoomSmallest = 1;
inline constexpr int kZoomLargest = 7;

bool IsZoomMode(int mode);
// The zoom buttons: in from stretch or fit goes to 150 %, out from below 50 % to 75 %.
int ZoomIn(int mode);
int ZoomOut(int mode);
// Label32's text for the mode ("" for a value that is not a mode).
std::string ZoomLabel(int mode);

// The size the picture is shown at, or nullopt when nothing can be painted: an empty picture,
// an invalid mode, a box too small to hold the 8-pixel margin of fit and stretch, or a result
// without area.
std::optional<QSize> ZoomTargetSize(QSize picture, int mode, QSize box);

// Where a shown picture of that size sits in the box: centred, never left of or above 0.
QPoint CentredOrigin(QSize box, QSize shown);

// The bevels Bevel8 (4 pixels out) and Bevel9 (10 pixels out) around a centred picture; both
// are hidden when the picture comes within 11 pixels of the box's left or top edge.
struct BevelPlacement {
    bool visible = false;
    QRect inner;  // Bevel8
    QRect outer;  // Bevel9
};
BevelPlacement PlaceBevels(QSize box, QSize shown);

}  // namespace vdl::ui
