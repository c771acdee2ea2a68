#include "engine/streams/frameslot.h"

#include <utility>

namespace vdl::engine::streams {

void FrameSlot::Offer(const DecodedFrame& frame) {
    // A copy shares the picture: the decoder makes a fresh one for every frame.
    std::lock_guard lock(mu_);
    if (frame_) ++dropped_;
    frame_ = frame;
}

std::optional<DecodedFrame> FrameSlot::Take() {
    std::lock_guard lock(mu_);
    std::optional<DecodedFrame> out = std::move(frame_);
    frame_.reset();
    return out;
}

void FrameSlot::Clear() {
    std::lock_guard lock(mu_);
    frame_.reset();
}

}  // namespace vdl::engine::streams
