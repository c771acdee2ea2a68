#pragma once
// Decoded pictures to 24-bit bitmaps (QImage::Format_BGR888) through libswscale, with the
// same conversion the ffmpeg program uses by default (bicubic, the colour matrix and range the
// stream signals), so our frames can be checked against its output.
#include <cstdint>

#include <QImage>

#include "platform/av/avhandles.h"
#include "platform/av/bgrscaler.h"


namespace vdl::reader {

class BgrConverter {
  public:
    BgrConverter();
    BgrConverter(const BgrConverter&) = delete;
    BgrConverter& operator=(const BgrConverter&) = delete;

    // Null when the frame cannot be converted. The picture's buffer has the room swscale
    // writes past it; it is reused for the next frame once no copy of it is held.
    QImage Convert(const AVFrame* frame);
    // The frame's width x height BGR pixels into memory the caller owns: row y at
    // top_row + y * stride. The stride may be negative (rows bottom up, as a bitmap keeps
    // them); its size must be at least width * 3, and the rows must all lie in that memory.
    // Only the width x 3 bytes of each row are written: the frame is converted into a
    // picture of ours first. False when the frame cannot be converted.
    bool ConvertInto(const AVFrame* frame, std::uint8_t* top_row, int stride);

  private:
    vdl::platform::av::BgrScaler scaler_;
    QImage picture_;
};

}  // namespace vdl::reader
