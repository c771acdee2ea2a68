/*
 * Converts bitmaps to 24-bit blue-green-red and samples them by nearest pixel, either into a plane
 * of 0/1 bytes marking pure red or into a picture of another size. Both stretches use the same
 * integer mapping. The loader hands out shared, read-only bitmaps already in that layout, so a
 * later stretch uses them without converting again.
 */
#include "analysis/motionbitmaps.h"

#include <cstring>
#include <system_error>

#include "platform/bmpcodec.h"

namespace vdl::analysis {

namespace {

// Source index of each target index for a nearest-pixel stretch of n source pixels onto m.
std::vector<std::int64_t> SourceIndices(std::int64_t n, std::int64_t m) {
    // Since i stays below m, i * n / m stays below n and no index leaves the source. Shrinking 641
    // pixels onto 160 ends at 159 * 641 / 160 = 636.
    std::vector<std::int64_t> idx(static_cast<std::size_t>(m));
    for (std::int64_t i = 0; i < m; ++i) idx[static_cast<std::size_t>(i)] = i * n / m;
    return idx;
}

QImage As24Bit(const QImage& image) {
    if (image.format() == QImage::Format_BGR888) return image;
    return image.convertToFormat(QImage::Format_BGR888);
}

}  // namespace

std::vector<std::uint8_t> StretchedRedPlane(const QImage& bitmap, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const auto w = static_cast<std::size_t>(width);
    std::vector<std::uint8_t> plane(w * static_cast<std::size_t>(height), 0);
    if (bitmap.isNull()) return plane;
    const QImage src = As24Bit(bitmap);
    // A conversion that fails yields a null image, which then counts as a bitmap with no red
    // pixel.
    if (src.isNull()) return plane;
    const auto xs = SourceIndices(src.width(), width);
    std::int64_t previous_sy = -1;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = plane.data() + static_cast<std::size_t>(y) * w;
        const std::int64_t sy = static_cast<std::int64_t>(y) * src.height() / height;
        // Starting previous_sy at -1 forces row 0 to be sampled, so the copy never reads ahead of
        // the plane. Two source rows onto four give sy 0, 0, 1, 1: rows 1 and 3 are copies.
        if (sy == previous_sy) {
            std::memcpy(out, out - w, w);  // an enlarged mask repeats source rows
            continue;
        }
        previous_sy = sy;
        const std::uint8_t* row = src.constScanLine(static_cast<int>(sy));
        for (std::size_t x = 0; x < w; ++x) out[x] = IsPureRed(row + xs[x] * 3) ? 1 : 0;
    }
    return plane;
}

QImage StretchNearest(const QImage& source, int width, int height) {
    if (width <= 0 || height <= 0 || source.isNull()) return {};
    const QImage src = As24Bit(source);
    QImage out(width, height, QImage::Format_BGR888);
    // QImage reports a failed allocation as a null image, so both pictures are checked before any
    // scan line is touched.
    if (src.isNull() || out.isNull()) return {};
    const auto xs = SourceIndices(src.width(), width);
    for (int y = 0; y < height; ++y) {
        const std::int64_t sy = static_cast<std::int64_t>(y) * src.height() / height;
        const std::uint8_t* in = src.constScanLine(static_cast<int>(sy));
        std::uint8_t* o = out.scanLine(y);
        for (int x = 0; x < width; ++x)
            std::memcpy(o + 3 * x, in + xs[static_cast<std::size_t>(x)] * 3, 3);
    }
    return out;
}

std::shared_ptr<const QImage> LoadMotionBitmap(const std::filesystem::path& path, bool turn) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        QImage blank(kMaskWidth, kMaskHeight, QImage::Format_BGR888);
        blank.fill(Qt::white);
        return std::make_shared<const QImage>(std::move(blank));
    }
    QImage loaded = vdl::platform::ReadBmpFile(path);
    if (loaded.isNull()) return nullptr;
    if (loaded.format() != QImage::Format_BGR888)
        loaded = loaded.convertToFormat(QImage::Format_BGR888);
    // Flipping both axes equals a 180 degree turn: in a 4 x 2 picture, pixel (0, 0) moves to (3,
    // 1).
    if (turn) loaded = loaded.mirrored(true, true);
    return std::make_shared<const QImage>(std::move(loaded));
}

}  // namespace vdl::analysis
