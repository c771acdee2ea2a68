#pragma once
// Reused buffers for captured frames: each frame's bytes are copied into a buffer of a pool that
// lives as long as the frames' size stays, with room behind the bytes (swscale's vector loops
// read a little past the end of a plane). A buffer goes back to the pool when the last picture
// made from it lets it go, so a camera at a steady format fills a handful of buffers once
// instead of allocating one a frame. The room is zeroed when a buffer is first made and never
// written afterwards.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/av/avhandles.h"

namespace vdl::engine::capture {

using vdl::platform::av::BufferPtr;

// One captured frame: `used` bytes at the start of `buffer`, the rest of it room.
struct CapturedFrame {
    BufferPtr buffer;
    std::size_t used = 0;

    bool Empty() const { return !buffer || used == 0; }
    std::span<const std::uint8_t> Bytes() const {
        return buffer ? std::span<const std::uint8_t>(buffer->data, used)
                      : std::span<const std::uint8_t>();
    }
    std::size_t RoomBehind() const { return buffer ? buffer->size - used : 0; }
};

class CaptureBuffers {
  public:
    CaptureBuffers() = default;
    ~CaptureBuffers();
    CaptureBuffers(const CaptureBuffers&) = delete;
    CaptureBuffers& operator=(const CaptureBuffers&) = delete;

    // The bytes copied into a free buffer with at least `room` bytes behind them; an empty
    // frame when no memory can be had. One thread at a time.
    CapturedFrame Copy(std::span<const std::uint8_t> bytes, std::size_t room);

    // Buffers made so far: a pool at a steady format stops making them once it has filled.
    std::uint64_t Allocations() const { return allocations_.load(); }

  private:
    static AVBufferRef* Allocate(void* opaque, std::size_t size);

    AVBufferPool* pool_ = nullptr;
    std::size_t buffer_size_ = 0;
    std::atomic<std::uint64_t> allocations_{0};
};

}  // namespace vdl::engine::capture
