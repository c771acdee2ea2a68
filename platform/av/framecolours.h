#pragma once
// The colours a decoded picture says it has, for a conversion to RGB: the YCbCr matrix the
// stream signals (BT.601 when it signals none or one swscale does not know) and its range
// (full for the "J" formats of motion JPEG and for streams that say so, limited otherwise).
// The same rule as the ffmpeg program's own scaler, so our pictures match its output.
extern "C" {
#include <libavutil/frame.h>
}

struct SwsContext;

namespace vdl::platform::av {

// Sets the conversion's source matrix and range from the frame. False when swscale refuses.
bool ApplyFrameColours(SwsContext* sws, const AVFrame& frame);

}  // namespace vdl::platform::av
