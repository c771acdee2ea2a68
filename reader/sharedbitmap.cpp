#include "reader/sharedbitmap.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/bmpcodec.h"

namespace vdl::reader {

std::uint64_t BmpFileSize(std::uint64_t width, std::uint64_t height) {
    return 54 + (width * 3 + 3) / 4 * 4 * height;
}

std::size_t WriteBitmapToView(const QImage& image, std::span<std::uint8_t> view) {
    if (image.isNull()) return 0;
    QImage picture = image;
    const auto size = BmpFileSize(static_cast<std::uint64_t>(picture.width()),
                                  static_cast<std::uint64_t>(picture.height()));
    if (size > view.size()) {
        double scale =
            std::sqrt(static_cast<double>(view.size() - 54) / static_cast<double>(size - 54));
        int w = 0, h = 0;
        do {
            w = std::max(1, static_cast<int>(picture.width() * scale));
            h = std::max(1, static_cast<int>(picture.height() * scale));
            scale *= 0.99;
        } while (BmpFileSize(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h)) >
                     view.size() &&
                 w > 1);
        picture = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const std::vector<std::uint8_t> bmp = platform::WriteBmp(picture);
    if (bmp.empty() || bmp.size() > view.size()) return 0;
    std::memcpy(view.data(), bmp.data(), bmp.size());
    return bmp.size();
}

}  // namespace vdl::reader
