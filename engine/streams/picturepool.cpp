#include "engine/streams/picturepool.h"

#include <atomic>
#include <utility>

#include "platform/pictureroom.h"

namespace vdl::engine::streams {

namespace {

std::atomic<std::uint64_t> all_allocations{0};

}  // namespace

QImage PicturePool::Fill(QSize size, QImage::Format format, const Filler& fill) {
    return Fill(size, format, fill, 0);
}

QImage PicturePool::Fill(QSize size, QImage::Format format, const Filler& fill, int room) {
    if (size.isEmpty() || room < 0) return {};
    // The buffer has the room the converter writes past the picture, this one included.
    const int written = size.width() + room;
    const std::size_t stride = vdl::platform::RoomStride(
        size, QImage::toPixelFormat(format).bitsPerPixel() / 8, written);
    if (stride == 0) return {};
    QImage picture;
    {
        std::lock_guard lock(mu_);
        for (QImage& kept : pictures_) {
            // Held by the pool alone: no view shows it any more. Taken out while it is written,
            // so writing it never makes a copy.
            if (kept.size() == size && kept.format() == format &&
                static_cast<std::size_t>(kept.bytesPerLine()) == stride && kept.isDetached()) {
                picture = std::move(kept);
                kept = QImage();
                break;
            }
        }
        if (picture.isNull()) ++allocations_;
    }
    if (picture.isNull()) {
        all_allocations.fetch_add(1);
        picture = vdl::platform::RoomyPicture(size, format, written);
    }
    if (picture.isNull() || !fill(picture.bits(), static_cast<int>(picture.bytesPerLine()))) {
        Keep(picture);
        return {};
    }
    Keep(picture);
    return picture;
}

void PicturePool::Keep(const QImage& picture) {
    if (picture.isNull()) return;
    std::lock_guard lock(mu_);
    for (QImage& kept : pictures_) {
        if (kept.isNull()) {
            kept = picture;
            return;
        }
    }
    if (pictures_.size() < capacity_) {
        pictures_.push_back(picture);
        return;
    }
    // Full: a free picture of a size no longer asked for makes room.
    for (QImage& kept : pictures_) {
        if (kept.isDetached() && kept.size() != picture.size()) {
            kept = picture;
            return;
        }
    }
}

std::uint64_t PicturePool::AllAllocations() {
    return all_allocations.load();
}

std::uint64_t PicturePool::Allocations() const {
    std::lock_guard lock(mu_);
    return allocations_;
}

}  // namespace vdl::engine::streams
