#pragma once
// Decoded pictures into packed 24-bit BGR memory (QImage::Format_BGR888 rows), scaled to any
// size on the way, with the colour matrix and range the frame signals (framecolours.h). Keeps
// one swscale context for as long as the frames' size, format and colours stay the same.
// One thread at a time.
#include <cstdint>

#include "platform/av/avhandles.h"

namespace vdl::platform::av {

class BgrScaler {
  public:
    // flags: swscale's filter (SWS_BICUBIC as the ffmpeg program, SWS_POINT for speed).
    explicit BgrScaler(int flags) : flags_(flags) {}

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
    SwsPtr sws_;
    Key key_;
};

}  // namespace vdl::platform::av
