#pragma once
// A picture whose every pixel differs from its neighbours (red follows x, green y, blue
// x xor y), so it compresses like a busy camera picture rather than a flat one.
#include <QImage>

namespace vdl::bench {

inline QImage GradientPicture(int width, int height) {
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
    return image;
}

}  // namespace vdl::bench
