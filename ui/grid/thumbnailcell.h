#pragma once
// How one camera's cell of the thumbnail grid looks: bevel, name band, thumbnail, marks, the
// status LED and the no-connection banner.
#include <optional>
#include <string>

#include <QColor>
#include <QImage>
#include <QRect>

class QPainter;

namespace vdl::ui {

struct ThumbnailCellState {
    std::string name;
    bool motion_marker = false;  // the name in red
    bool enabled = true;
    bool marked = false;
    bool connection_lost = false;
    std::optional<QColor> led;  // drawn when set
    QImage thumbnail;
};

// The LED of a running camera by its mode (yellow 255, fuchsia 254, lime 0, red 253); a
// stopped camera, or a mode the station does not use, shows the button-shadow colour.
QColor StatusLedColour(bool running, int mode, const QColor& shadow);

// DrawBevel: the filled rectangle with a raised frame two pixels inside and a sunken frame
// around the thumbnail's place.
void DrawBevel(QPainter& painter, const QRect& rect, const QColor& colour);

// Draws the cell at rect; banner is the manager's no-connection picture.
void DrawThumbnailCell(QPainter& painter, const QRect& rect, const ThumbnailCellState& state,
                       const QImage& banner);

}  // namespace vdl::ui
