/*
 * Puts a picture into a caller's memory as a complete BMP file and returns the bytes used. A frame
 * that fits is converted straight into its place behind the header; a larger one becomes an image
 * first and is scaled down. Zero means no bitmap was delivered, while an empty optional means the
 * frame could not be converted.
 */
#include "reader/sharedbitmap.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/bmpcodec.h"

namespace vdl::reader {

// Rows are padded to a multiple of 4 bytes: 5 x 2 pixels take 16 bytes a row, 54 + 32 = 86 in all.
std::uint64_t BmpFileSize(std::uint64_t width, std::uint64_t height) {
    return 54 + (width * 3 + 3) / 4 * 4 * height;
}

std::size_t WriteBitmapToView(const QImage& image, std::span<std::uint8_t> view) {
    if (image.isNull()) return 0;
    QImage picture = image;
    const auto size = BmpFileSize(static_cast<std::uint64_t>(picture.width()),
                                  static_cast<std::uint64_t>(picture.height()));
    if (size > view.size()) {
        // Not even a one-pixel bitmap fits: nothing is written (the scale below would come from
        // a size that wrapped round).
        if (view.size() < BmpFileSize(1, 1)) return 0;
        // The square root, because both sides shrink. For 400 x 300 in 65,536 bytes it is about
        // 0.426, giving 170 x 127 and 65,078 bytes.
        double scale =
            std::sqrt(static_cast<double>(view.size() - 54) / static_cast<double>(size - 54));
        int w = 0, h = 0;
        // Row padding or a side held at 1 can still overshoot, so each further try is 1% smaller.
        // At width 1 the loop ends even if the height is too much; the size check after encoding
        // then refuses it.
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

std::optional<std::size_t> WriteFrameToView(const AVFrame* frame, BgrConverter& converter,
                                            std::span<std::uint8_t> view) {
    if (!frame || frame->width <= 0 || frame->height <= 0) return std::nullopt;
    const auto w = static_cast<std::size_t>(frame->width);
    const auto h = static_cast<std::size_t>(frame->height);
    const std::size_t row = platform::BmpRowSize(w);
    // The stride is handed on as an int, so a longer row takes the image path too.
    if (BmpFileSize(w, h) > view.size() || row > static_cast<std::size_t>(INT_MAX)) {
        const QImage picture = converter.Convert(frame);
        if (picture.isNull()) return std::nullopt;
        return WriteBitmapToView(picture, view);
    }
    const std::size_t offset = platform::WriteBmpHeader(view, w, h);
    if (offset == 0) return std::size_t{0};
    const std::span<std::uint8_t> pixels = view.subspan(offset, row * h);
    // The picture's top row is the bitmap's last; each row down is one row back.
    std::uint8_t* const top = pixels.data() + (h - 1) * row;
    if (!converter.ConvertInto(frame, top, -static_cast<int>(row))) return std::nullopt;
    // The conversion leaves the padding untouched, so without this the bytes of an earlier picture
    // would stay in the file.
    if (row > w * 3) {
        for (std::size_t y = 0; y < h; ++y) {
            std::memset(pixels.data() + y * row + w * 3, 0, row - w * 3);
        }
    }
    return offset + pixels.size();
}

}  // namespace vdl::reader
