#include "engine/capture/capturebuffers.h"

#include <cstring>

namespace vdl::engine::capture {

CaptureBuffers::~CaptureBuffers() {
    // The pool itself goes once the last buffer still held comes back.
    av_buffer_pool_uninit(&pool_);
}

AVBufferRef* CaptureBuffers::Allocate(void* opaque, std::size_t size) {
    ++static_cast<CaptureBuffers*>(opaque)->allocations_;
    return av_buffer_allocz(size);
}

CapturedFrame CaptureBuffers::Copy(std::span<const std::uint8_t> bytes, std::size_t room) {
    if (bytes.empty() || room > SIZE_MAX - bytes.size()) return {};
    const std::size_t need = bytes.size() + room;
    if (pool_ == nullptr || buffer_size_ < need || buffer_size_ / 2 > need) {
        // A new format: the old pool's buffers go as their pictures let them go.
        av_buffer_pool_uninit(&pool_);
        buffer_size_ = 0;
        // Some headroom, so frames that vary a little in size (MJPEG) keep one pool.
        const std::size_t size = need + need / 4;
        pool_ = av_buffer_pool_init2(size, this, &CaptureBuffers::Allocate, nullptr);
        if (pool_ == nullptr) return {};
        buffer_size_ = size;
    }
    CapturedFrame frame;
    frame.buffer.reset(av_buffer_pool_get(pool_));
    if (!frame.buffer) return {};
    std::memcpy(frame.buffer->data, bytes.data(), bytes.size());
    frame.used = bytes.size();
    return frame;
}

}  // namespace vdl::engine::capture
