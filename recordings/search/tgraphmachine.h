#pragma once
// The drawing surface of one time-line search: a white picture the size of the dialog's
// picture box, with the time axis, the green marks of the recordings and the red bars of
// their frame counts. Every drawing step is published to the box at once (Publish).
//
// Lines end one pixel short of their end point, as the station has always drawn them: a bar
// of height 5 covers five rows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include "recordings/search/searchwindow.h"

namespace vdl::rec {

inline const QColor kSearchMarkColour{0, 128, 0};
inline const QColor kSearchBarColour{255, 0, 0};

// The axis labels of the window ending at `end`, left to right.
std::vector<std::string> AxisLabelTexts(SearchScale scale, double end);

class tgraphmachine {
  public:
    using PublishHook = std::function<void(const QImage&)>;
    tgraphmachine(SearchScale scale, int width, int height, PublishHook publish = {});

    // Puts the picture into the box and has it repainted.
    void Publish();
    // A bar at column: upward from the middle line by `height` rows, else downward from the
    // middle line to the axis.
    void DrawBar(bool upward, const QColor& colour, std::int64_t column, int height);
    // The axis, its ticks and labels for the window ending at `end`, the two row titles and
    // the window's title.
    void DrawTimeAxis(double end);

    const QImage& Picture() const { return bitmap_; }
    int Origin() const { return LineOrigin(bitmap_.width(), row_.columns); }
    int MiddleY() const { return bitmap_.height() / 2; }
    int AxisY() const { return bitmap_.height() - 40; }

  private:
    QImage bitmap_;
    PublishHook publish_;
    SearchScale scale_;
    ScaleRow row_;
};

}  // namespace vdl::rec
