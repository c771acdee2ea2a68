#pragma once
// A captured frame made into a decoded picture for the bitmap road: the raw bytes read in the
// device's current format, in place (the frame's buffer becomes the picture's, so nothing is
// copied when the frame has the room behind it that swscale's vector loops read), and
// converted by the decoded road as it needs (the quarter for the views and the comparison at
// once; the full 24-bit picture, converted with libswscale, only for what needs it); an MJPEG
// device's frames through the JPEG decoder. A frame shorter than its format needs, a format
// the converter does not know or a picture that does not decode gives no picture: nothing is
// ever read past the frame's buffer.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/capture/capturebuffers.h"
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

// The room a raw frame needs behind its bytes to be converted where it is.
std::size_t RoomBehind(const CaptureFormat& format);

class CaptureFrameToPicture {
  public:
    // The frame's picture; a null frame when there is none. A frame without the room behind
    // it is copied into a reused buffer first. The converters and buffers are kept from frame
    // to frame while the format stays.
    streams::DecodedFrame Convert(CapturedFrame frame, const CaptureFormat& format);
    streams::DecodedFrame Convert(std::span<const std::uint8_t> frame,
                                  const CaptureFormat& format);

    // Buffers this converter made for frames without room behind them.
    std::uint64_t Allocations() const { return buffers_.Allocations(); }

  private:
    streams::DecodedFrame ConvertJpeg(std::span<const std::uint8_t> frame);

    streams::DecodedFrameMaker maker_;
    CaptureBuffers buffers_;
};

}  // namespace vdl::engine::capture
