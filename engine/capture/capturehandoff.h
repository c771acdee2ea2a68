#pragma once
// The one-frame hand-over between the capture component's thread and the acquisition thread:
// the component fills the frame only while none is pending and then marks it pending; the
// acquisition thread takes it and clears the mark. Frames that arrive meanwhile are dropped,
// never queued, so a slow frame road sees the newest frame the device had when it was ready.
// The frames are copied into reused buffers (capturebuffers.h) with the room behind them the
// converter needs, so the converter reads them where they are.
#include <atomic>
#include <cstdint>

#include "engine/capture/capturebuffers.h"

namespace vdl::engine::capture {

class CaptureHandoff {
  public:
    // Before streaming: the room each frame gets behind its bytes.
    void SetRoomBehind(std::size_t room) { room_ = room; }

    // The component's thread. False (and counted as dropped) when a frame is still pending.
    bool Offer(const std::uint8_t* data, std::size_t bytes);
    bool Pending() const { return pending_.load(std::memory_order_acquire); }
    // The acquisition thread, while Pending: the frame (its buffer goes back to the pool when
    // the last picture made from it goes).
    CapturedFrame Take() { return std::move(frame_); }
    // The acquisition thread, once done with the frame.
    void Release() {
        frame_ = {};
        pending_.store(false, std::memory_order_release);
    }
    std::uint64_t Offered() const { return offered_.load(); }
    std::uint64_t Dropped() const { return dropped_.load(); }
    std::uint64_t Allocations() const { return buffers_.Allocations(); }

  private:
    std::atomic<bool> pending_{false};
    std::size_t room_ = 0;
    CaptureBuffers buffers_;
    CapturedFrame frame_;
    std::atomic<std::uint64_t> offered_{0};
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace vdl::engine::capture
