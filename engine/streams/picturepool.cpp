#include "engine/streams/picturepool.h"

#include <atomic>
#include <utility>

namespace vdl::engine::streams {

namespace {

std::atomic<std::uint64_t> all_allocations{0};

void LetGo(void* held) {
    delete static_cast<QImage*>(held);
}

// The first `width` columns of `picture`, over its rows; the picture is held (and so kept from
// reuse) until the last copy of the part is gone.
QImage LeftPart(const QImage& picture, int width) {
    auto* held = new QImage(picture);
    return QImage(held->constBits(), width, held->height(), held->bytesPerLine(),
                  held->format(), LetGo, held);
}

}  // namespace

QImage PicturePool::Fill(QSize size, QImage::Format format, const Filler& fill, int room) {
    if (room <= 0 || size.isEmpty()) return Fill(size, format, fill);
    const QImage whole = Fill(QSize(size.width() + room, size.height()), format, fill);
    return whole.isNull() ? whole : LeftPart(whole, size.width());
}

QImage PicturePool::Fill(QSize size, QImage::Format format, const Filler& fill) {
    if (size.isEmpty()) return {};
    QImage picture;
    {
        std::lock_guard lock(mu_);
        for (QImage& kept : pictures_) {
            // Held by the pool alone: no view shows it any more. Taken out while it is written,
            // so writing it never makes a copy.
            if (kept.size() == size && kept.format() == format && kept.isDetached()) {
                picture = std::move(kept);
                kept = QImage();
                break;
            }
        }
        if (picture.isNull()) ++allocations_;
    }
    if (picture.isNull()) {
        all_allocations.fetch_add(1);
        picture = QImage(size, format);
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
