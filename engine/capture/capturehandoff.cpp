/*
 * Copies an offered frame into a single slot and sets pending_ last, with release order, so a
 * thread that sees the mark also sees the whole frame.
 */
#include "engine/capture/capturehandoff.h"

namespace vdl::engine::capture {

bool CaptureHandoff::Offer(const std::uint8_t* data, std::size_t bytes) {
    ++offered_;
    if (pending_.load(std::memory_order_acquire)) {
        ++dropped_;
        return false;
    }
    if (data == nullptr || bytes == 0) return false;
    frame_ = buffers_.Copy({data, bytes}, room_);
    if (frame_.Empty()) return false;
    pending_.store(true, std::memory_order_release);
    return true;
}

}  // namespace vdl::engine::capture
