#pragma once
// A picture already in memory as a frame swscale reads: the frame points at the picture's own
// rows (nothing copied), so it is good while the picture lives unchanged. swscale reads a run
// past each row: the picture must have that room (platform/pictureroom.h, WithRoom).
#include <QImage>

#include "platform/av/avhandles.h"

namespace vdl::platform::av {

// Null when the picture is null or its format has no FFmpeg twin here (the caller converts
// it first, to QImage::Format_RGB32 say).
FramePtr FrameOverImage(const QImage& picture);

}  // namespace vdl::platform::av
