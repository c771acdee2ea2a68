#pragma once
// Decoded pictures into packed BGR memory, scaled to any size on the way, with the colour
// matrix and range the frame signals (framecolours.h): 24-bit rows (QImage::Format_BGR888) or
// 32-bit ones (AV_PIX_FMT_BGRA, which is QImage::Format_RGB32 on a little-endian machine, the
// format the painter draws without converting). Keeps one swscale context for as long as the
// frames' size, format and colours stay the same. One thread at a time.
#include <cstdint>

#include "platform/av/avhandles.h"

namespace vdl::platform::av {

class BgrScaler {
  public:
    // flags: swscale's filter (SWS_BICUBIC as the ffmpeg program, SWS_POINT for speed).
    explicit BgrScaler(int flags, AVPixelFormat out = AV_PIX_FMT_BGR24)
        : flags_(flags), out_(out) {}

    // The frame at width x height into memory the caller owns: row y at top_row + y * stride
    // (the stride may be negative, rows bottom up). False when the frame cannot be converted.
    bool Convert(const AVFrame& frame, int width, int height, std::uint8_t* top_row, int stride);

  private:
    struct Key {
        int src_w = 0, src_h = 0, format = -1, dst_w = 0, dst_h = 0;
        int colorspace = -1, range = -1;
        bool operator==(const Key&) const = default;
    };

    const int flags_;
    const AVPixelFormat out_;
    SwsPtr sws_;
    Key key_;
};

}  // namespace vdl::platform::av
