#pragma once
// Owning handles for FFmpeg objects.
#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

namespace vdl::reader {

struct AvFrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameFree>;

// A new reference to the same picture: decoded pictures are never written again, so a
// reference is as good as a copy and costs no pixels.
inline AvFramePtr RefFrame(const AVFrame* f) {
    return AvFramePtr(f ? av_frame_clone(f) : nullptr);
}

}  // namespace vdl::reader
