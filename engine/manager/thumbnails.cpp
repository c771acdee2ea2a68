/*
 * Makes cell-sized thumbnails with as little decoding as it can. JpegThumbnail stretches a ready
 * picture that covers the cell; otherwise it reads the JPEG's size, lets CoveringDecodeScale
 * choose the reduction and stretches the decoded result. DrawJpegFile stands apart and paints a
 * file into a bitmap the caller already has.
 */
#include "engine/manager/thumbnails.h"

#include <algorithm>
#include <exception>

#include <QPainter>

#include "platform/files.h"
#include "platform/jpeg.h"

namespace vdl::engine {

namespace {

constexpr int kDefaultWidth = 160;
constexpr int kDefaultHeight = 120;
constexpr int kMaxSide = 1920;

int ScaledSide(int side, int denom) {
    return (side + denom - 1) / denom;  // libjpeg rounds a scaled side up
}

}  // namespace

QSize ThumbnailSize(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return {kDefaultWidth, kDefaultHeight};
    // Each side is capped by itself, so 4000 x 100 becomes 1920 x 100.
    return {std::min(width, kMaxSide), std::min(height, kMaxSide)};
}

int CoveringDecodeScale(int width, int height, QSize cell) {
    // Tries the strongest reduction first. For a 160 x 120 cell, a 640 x 480 picture gives 80 x 60
    // at 8, too small, and 160 x 120 at 4, which fits.
    for (int denom : {8, 4, 2}) {
        if (ScaledSide(width, denom) >= cell.width() && ScaledSide(height, denom) >= cell.height())
            return denom;
    }
    return 1;
}

QImage BlankThumbnail(QSize cell) {
    QImage image(cell, QImage::Format_BGR888);
    image.fill(Qt::black);
    return image;
}

QImage StretchThumbnail(const QImage& picture, QSize cell) {
    if (picture.isNull()) return BlankThumbnail(cell);
    if (picture.size() == cell) return picture;
    return picture.scaled(cell, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage JpegThumbnail(std::span<const std::uint8_t> jpeg, QSize cell, bool mono,
                     const QImage& decoded) {
    if (!decoded.isNull() && decoded.width() >= cell.width() && decoded.height() >= cell.height()) {
        QImage thumb = StretchThumbnail(decoded, cell);
        // The ready picture may not follow the mono setting, so its format is put right here,
        // after the stretch.
        const bool grey = thumb.format() == QImage::Format_Grayscale8;
        if (mono && !grey) return thumb.convertToFormat(QImage::Format_Grayscale8);
        if (!mono && grey) return thumb.convertToFormat(QImage::Format_BGR888);
        return thumb;
    }
    const vdl::platform::JpegInfo info = vdl::platform::ReadJpegInfo(jpeg);
    const int denom = CoveringDecodeScale(info.width, info.height, cell);
    return StretchThumbnail(vdl::platform::DecodeJpeg(jpeg, denom, mono), cell);
}

void DrawJpegFile(const std::filesystem::path& file, QImage& bitmap) {
    if (bitmap.isNull()) return;
    try {
        const auto bytes = vdl::platform::ReadWholeFile(file);
        if (!bytes) return;
        const QImage picture = vdl::platform::DecodeJpeg(*bytes);
        QPainter painter(&bitmap);
        painter.drawImage(bitmap.rect(), picture);
    } catch (const std::exception&) {
        // A picture that cannot be shown leaves the cell as it was.
    }
}

}  // namespace vdl::engine
