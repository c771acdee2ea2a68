#pragma once
// Decoded pictures to 24-bit bitmaps (QImage::Format_BGR888) through libswscale, with the
// same conversion the ffmpeg program uses by default (bicubic), so our frames can be checked
// against its output.
#include <QImage>

#include "reader/avframeptr.h"

struct SwsContext;

namespace vdl::reader {

class BgrConverter {
  public:
    BgrConverter() = default;
    ~BgrConverter();
    BgrConverter(const BgrConverter&) = delete;
    BgrConverter& operator=(const BgrConverter&) = delete;

    // Null when the frame cannot be converted.
    QImage Convert(const AVFrame* frame);

  private:
    SwsContext* sws_ = nullptr;
};

}  // namespace vdl::reader
