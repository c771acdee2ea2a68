/*
 * Works out padded buffer sizes and builds QImages over them. The padded size in pixels becomes a
 * row stride in bytes, where the size limit is applied, and the allocation uses both. Pictures
 * that already have room are shared, others are copied row by row. Failure travels as an empty
 * size, a stride of 0 or a null picture.
 */
#include "platform/pictureroom.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace vdl::platform {

namespace {

constexpr std::int64_t kRowAlign = 64;
// A picture's buffer stays below 2 GiB, as Qt's own do.
constexpr std::int64_t kMaxBytes = std::numeric_limits<std::int32_t>::max();

std::int64_t RoundUp(std::int64_t n, std::int64_t to) {
    return (n + to - 1) / to * to;
}

// 0 for a format whose pixels are not whole bytes, such as 1-bit mono; RoomStride then answers 0
// and no buffer is made.
int BytesPerPixel(QImage::Format format) {
    const int bits = QImage::toPixelFormat(format).bitsPerPixel();
    return bits > 0 && bits % 8 == 0 ? bits / 8 : 0;
}

void FreeRoom(void* buffer) {
    std::free(buffer);
}

}  // namespace

// For 100 x 50 the width is 128 + 32 = 160 and the height 52 + 1 = 53.
QSize RoomFor(QSize size, int written_width) {
    if (size.isEmpty()) return {};
    const std::int64_t written = std::max(size.width(), written_width);
    // One run more than the rounded width: a run may start at the last whole run's end.
    const std::int64_t w = RoundUp(written, kRoomRunPixels) + kRoomRunPixels;
    const std::int64_t h = RoundUp(size.height(), kRoomBlockRows) + 1;
    if (w > std::numeric_limits<int>::max() / 8 || h > std::numeric_limits<int>::max() / 8) {
        return {};
    }
    return {static_cast<int>(w), static_cast<int>(h)};
}

std::size_t RoomStride(QSize size, int bytes_per_pixel, int written_width) {
    const QSize room = RoomFor(size, written_width);
    if (room.isEmpty() || bytes_per_pixel <= 0 || bytes_per_pixel > 16) return 0;
    // 160 pixels of 3 bytes make 480, rounded up to 512.
    const std::int64_t stride = RoundUp(std::int64_t{room.width()} * bytes_per_pixel, kRowAlign);
    if (stride * room.height() > kMaxBytes) return 0;
    return static_cast<std::size_t>(stride);
}

QImage RoomyPicture(QSize size, QImage::Format format, int written_width) {
    const int bpp = BytesPerPixel(format);
    const std::size_t stride = RoomStride(size, bpp, written_width);
    if (stride == 0) return {};
    // A multiple of 64 because the stride is one, as aligned_alloc wants of its size.
    const std::size_t bytes = stride * static_cast<std::size_t>(RoomFor(size, written_width).height());
    void* buffer = std::aligned_alloc(static_cast<std::size_t>(kRowAlign), bytes);
    if (buffer == nullptr) return {};
    QImage picture(static_cast<uchar*>(buffer), size.width(), size.height(),
                   static_cast<qsizetype>(stride), format, FreeRoom, buffer);
    // A null picture has not taken the buffer over, so FreeRoom will not run for it.
    if (picture.isNull()) std::free(buffer);
    return picture;
}

bool HasRoom(const QImage& picture) {
    const int bpp = BytesPerPixel(picture.format());
    if (picture.isNull() || bpp == 0) return false;
    return picture.bytesPerLine() >=
           (static_cast<qsizetype>(picture.width()) + kRoomRunPixels) * bpp;
}

QImage WithRoom(const QImage& picture, QImage::Format format) {
    if (picture.isNull()) return {};
    if (picture.format() == format && HasRoom(picture)) return picture;
    const QImage converted =
        picture.format() == format ? picture : picture.convertToFormat(format);
    QImage roomy = RoomyPicture(converted.size(), format);
    if (converted.isNull() || roomy.isNull()) return {};
    // Only the shown pixels are copied, since the two strides may differ; the padding stays
    // uninitialised.
    const auto bytes = static_cast<std::size_t>(converted.width()) *
                       static_cast<std::size_t>(BytesPerPixel(format));
    for (int y = 0; y < converted.height(); ++y)
        std::memcpy(roomy.scanLine(y), converted.constScanLine(y), bytes);
    return roomy;
}

}  // namespace vdl::platform
