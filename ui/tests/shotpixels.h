#pragma once
// Pixel counts of a screenshot, for the tests that check a window shows its content.
#include <cstdlib>

#include <QColor>
#include <QImage>

namespace vdl::ui::testkit {

// Pixels within `tolerance` of `want` in each of red, green and blue.
inline int CountColour(const QImage& shot, QColor want, int tolerance) {
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - want.red()) <= tolerance &&
                std::abs(c.green() - want.green()) <= tolerance &&
                std::abs(c.blue() - want.blue()) <= tolerance)
                ++n;
        }
    return n;
}

}  // namespace vdl::ui::testkit
