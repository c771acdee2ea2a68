#pragma once
// A captured frame made into a decoded picture for the bitmap road: the raw bytes read in the
// device's current format, in place (the frame's bytes become the picture's buffer, so nothing
// is copied), and converted by the decoded road as it needs (the quarter for the views and the
// comparison at once; the full 24-bit picture, converted with libswscale, only for what needs
// it); an MJPEG device's frames through the JPEG decoder. A frame shorter than its format
// needs, a format the converter does not know or a picture that does not decode gives no
// picture: nothing is ever read past the frame.
#include <cstdint>
#include <vector>

#include "engine/streams/decodedframe.h"

namespace vdl::engine::capture {

struct CaptureFormat {
    int width = 0;
    int height = 0;
    int pixel_format = -1;  // an AVPixelFormat for raw frames
    bool mjpeg = false;     // frames are JPEG pictures
};

// Pictures larger than this on either side are refused.
inline constexpr int kMaxCaptureSide = 16384;

class CaptureFrameToPicture {
  public:
    // The frame's picture; a null frame when there is none. Its converters are kept from frame
    // to frame while the format stays.
    streams::DecodedFrame Convert(std::vector<std::uint8_t> frame, const CaptureFormat& format);

  private:
    streams::DecodedFrameMaker maker_;
};

}  // namespace vdl::engine::capture
