#pragma once
// The pictures one camera's frames are shown in, reused: a picture goes back to the pool when
// the last view holding it lets it go, so a camera shown at a steady size fills a handful of
// buffers once instead of allocating one a frame. Any thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include <QImage>
#include <QSize>

namespace vdl::engine::streams {

class PicturePool {
  public:
    // Fills a picture nobody else holds: fill(top row, bytes per line) writes every pixel and
    // says whether it did. The picture's buffer has the room a converter writes past its
    // rows and below its last one (platform/pictureroom.h). Null when the picture cannot
    // be had or filled.
    using Filler = std::function<bool(std::uint8_t* top_row, int stride)>;

    explicit PicturePool(std::size_t capacity = 12) : capacity_(capacity) {}
    PicturePool(const PicturePool&) = delete;
    PicturePool& operator=(const PicturePool&) = delete;

    QImage Fill(QSize size, QImage::Format format, const Filler& fill);
    // The same for a converter asked to write `room` more pixels in every row: fill writes
    // size.width() + room of them, and the picture shows the first size.width().
    QImage Fill(QSize size, QImage::Format format, const Filler& fill, int room);

    // Pictures allocated so far by this pool and by every pool of the process: a pool that
    // works stops allocating once it has filled.
    std::uint64_t Allocations() const;
    static std::uint64_t AllAllocations();

  private:
    void Keep(const QImage& picture);

    mutable std::mutex mu_;
    std::vector<QImage> pictures_;
    const std::size_t capacity_;
    std::uint64_t allocations_ = 0;
};

}  // namespace vdl::engine::streams
