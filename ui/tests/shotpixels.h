#pragma once
// Pixel counts of a screenshot, for the tests that check a window shows its content.
#include <cstdlib>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRect>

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

// The solid regions of one colour in a picture (within tol levels per channel), as their
// bounding boxes; a region counts when its box is at least min_w x min_h and the colour fills
// at least nine tenths of it.
inline std::vector<QRect> SolidRegions(const QImage& image, QRgb colour, int tol, int min_w, int min_h) {
    const int w = image.width();
    const int h = image.height();
    auto near = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return std::abs(qRed(p) - qRed(colour)) <= tol &&
               std::abs(qGreen(p) - qGreen(colour)) <= tol &&
               std::abs(qBlue(p) - qBlue(colour)) <= tol;
    };
    std::vector<char> seen(static_cast<std::size_t>(w) * h, 0);
    std::vector<QRect> out;
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[static_cast<std::size_t>(y0) * w + x0] || !near(x0, y0)) continue;
            std::vector<QPoint> stack{{x0, y0}};
            seen[static_cast<std::size_t>(y0) * w + x0] = 1;
            QRect box(x0, y0, 1, 1);
            long count = 0;
            while (!stack.empty()) {
                const QPoint q = stack.back();
                stack.pop_back();
                ++count;
                box = box.united(QRect(q, QSize(1, 1)));
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n = q + d;
                    if (n.x() < 0 || n.y() < 0 || n.x() >= w || n.y() >= h) continue;
                    char& s = seen[static_cast<std::size_t>(n.y()) * w + n.x()];
                    if (s || !near(n.x(), n.y())) continue;
                    s = 1;
                    stack.push_back(n);
                }
            }
            if (box.width() >= min_w && box.height() >= min_h &&
                count * 10 >= 9L * box.width() * box.height())
                out.push_back(box);
        }
    }
    return out;
}

}  // namespace vdl::ui::testkit
