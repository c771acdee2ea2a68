#pragma once
// A captured frame made into a BMP file for the bitmap road: the raw bytes read in the
// device's current format and converted to 24-bit rows with libswscale (an MJPEG device's
// frames through the JPEG decoder). A frame shorter than its format needs, a format the
// converter does not know or a picture that does not decode gives no bitmap: nothing is
// ever read past the frame.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct SwsContext;

namespace vdl::engine::capture {

struct CaptureFormat {
    int width = 0;
    int height = 0;
    int pixel_format = -1;  // an AVPixelFormat for raw frames
    bool mjpeg = false;     // frames are JPEG pictures
};

// Pictures larger than this on either side are refused.
inline constexpr int kMaxCaptureSide = 16384;

class CaptureFrameToBitmap {
  public:
    CaptureFrameToBitmap();
    ~CaptureFrameToBitmap();
    CaptureFrameToBitmap(const CaptureFrameToBitmap&) = delete;
    CaptureFrameToBitmap& operator=(const CaptureFrameToBitmap&) = delete;

    // The BMP file of the frame; empty when there is none. The converter is kept from frame
    // to frame while the format stays.
    std::vector<std::uint8_t> Convert(std::span<const std::uint8_t> frame,
                                      const CaptureFormat& format);

  private:
    SwsContext* sws_ = nullptr;
    std::vector<std::uint8_t> padded_;
    std::vector<std::uint8_t> top_down_;
};

}  // namespace vdl::engine::capture
