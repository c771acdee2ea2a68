#pragma once
// Small synthetic pictures for the motion tests.
#include <cstdint>

#include <QImage>

namespace vdl::analysis::testpics {

// A 24-bit picture filled with one colour (r, g, b).
inline QImage Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* p = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            p[3 * x] = b;
            p[3 * x + 1] = g;
            p[3 * x + 2] = r;
        }
    }
    return img;
}

// A 24-bit picture whose every pixel has brightness (R + G + B) v, v <= 255 (held in red).
inline QImage Bright(int w, int h, std::uint8_t v) {
    return Solid(w, h, v, 0, 0);
}

inline QImage Grey(int w, int h, std::uint8_t v) {
    QImage img(w, h, QImage::Format_Grayscale8);
    img.fill(v);
    return img;
}

inline void Paint(QImage& img, int x0, int y0, int w, int h, std::uint8_t r, std::uint8_t g,
                  std::uint8_t b) {
    for (int y = y0; y < y0 + h; ++y) {
        std::uint8_t* p = img.scanLine(y);
        for (int x = x0; x < x0 + w; ++x) {
            p[3 * x] = b;
            p[3 * x + 1] = g;
            p[3 * x + 2] = r;
        }
    }
}

}  // namespace vdl::analysis::testpics
