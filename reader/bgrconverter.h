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

    // Null when the frame cannot be converted.
    QImage Convert(const AVFrame* frame);
    // The frame's width x height BGR pixels into memory the caller owns: row y at
    // top_row + y * stride. The stride may be negative (rows bottom up, as a bitmap keeps
    // them); its size must be at least width * 3, and the rows must all lie in that memory.
    // Nothing beyond |stride| bytes of any row is written. False when the frame cannot be
    // converted.
    bool ConvertInto(const AVFrame* frame, std::uint8_t* top_row, int stride);

  private:
    vdl::platform::av::BgrScaler scaler_;
};

}  // namespace vdl::reader
