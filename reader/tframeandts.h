#pragma once
// One frame of the playback history: the decoded picture as the decoder gave it (YUV, a
// reference to its buffers, about half the size of a 24-bit bitmap) and its date-time.
#include "platform/av/avhandles.h"

namespace vdl::reader {

class tframeandts {
  public:
    tframeandts(const AVFrame* frame, double time);

    const AVFrame* Frame() const { return frame_.get(); }
    double Time() const { return time_; }

  private:
    vdl::platform::av::FramePtr frame_;
    double time_;
};

}  // namespace vdl::reader
