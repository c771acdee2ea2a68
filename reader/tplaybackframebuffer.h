#pragma once
// The last decoded frames of a reader, oldest first, so that the user can step back without
// decoding. The cursor is the frame last handed out; stepping back may put it before the
// oldest frame, so that stepping forward then gives the oldest frame again.
#include <cstddef>
#include <deque>
#include <mutex>

#include "platform/av/avhandles.h"
#include "reader/tframeandts.h"

namespace vdl::reader {

class tplaybackframebuffer {
  public:
    explicit tplaybackframebuffer(std::size_t capacity) : capacity_(capacity) {}

    // Keeps a reference to the frame; the oldest frames go when the history is full. The
    // cursor moves to the new frame.
    void AddFrame(const AVFrame* frame, double time);
    // The cursor one back (not below "before the oldest"); the frame there, none when the
    // cursor is before the oldest or the history is empty.
    vdl::platform::av::FramePtr StepBack(double& time);
    // The cursor one forward; none when it is already at the newest frame.
    vdl::platform::av::FramePtr StepForward(double& time);
    bool CanStepForward() const;
    void ClearFrames();

    std::size_t Count() const;
    // -1: before the oldest.
    int CurrentIndex() const;

  private:
    vdl::platform::av::FramePtr At(int index, double& time) const;

    const std::size_t capacity_;
    mutable std::mutex history_mu_;
    std::deque<tframeandts> frames_;
    int current_ = -1;
};

}  // namespace vdl::reader
