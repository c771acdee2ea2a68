#pragma once
// One decoded picture on its way from a decoder's thread to the camera's thread, which
// compares, shows and keeps it. The decoder never waits for the camera's thread: a picture
// that arrives while the one before is still waiting takes its place, and the one it replaces
// is dropped (and counted), so the camera's thread always gets the newest picture and a busy
// window costs pictures, never the decoder's pace.
//
// Offer from one thread, Take from another; Dropped from any.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "engine/streams/decodedframe.h"

namespace vdl::engine::streams {

class FrameSlot {
  public:
    void Offer(const DecodedFrame& frame);
    // The waiting picture, if any; the slot is then empty.
    std::optional<DecodedFrame> Take();
    void Clear();
    // Pictures replaced before they were taken.
    std::uint64_t Dropped() const { return dropped_.load(); }

  private:
    std::mutex mu_;
    std::optional<DecodedFrame> frame_;
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace vdl::engine::streams
