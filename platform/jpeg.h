#pragma once
// JPEG on libjpeg-turbo. Decoding uses the fast integer DCT and can scale by 1/2, 1/4 or 1/8
// while decoding (the cheapest way to a motion-detection or thumbnail picture). A corrupt
// picture raises VdlError; the library's default error handler (which exits) is never used.
#include <cstdint>
#include <span>
#include <vector>

#include <QImage>

namespace vdl::platform {

struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;
};

// Reads only the header. Throws VdlError when it is not a JPEG picture.
JpegInfo ReadJpegInfo(std::span<const std::uint8_t> data);

// The divisor (8, 4, 2 or 1) of a scaled decode that is still at least as large as `shown`:
// the decoded size is the full size divided and rounded up. 1 when either size is empty.
int JpegScaleFor(QSize full, QSize shown);

// scale_denom: 1, 2, 4 or 8. Colour pictures come back as QImage::Format_BGR888 (24-bit,
// blue-green-red in memory, as the station's bitmaps are); with grayscale = true as
// QImage::Format_Grayscale8. Throws VdlError on a corrupt or truncated picture.
QImage DecodeJpeg(std::span<const std::uint8_t> data, int scale_denom = 1, bool grayscale = false);

// An 8-bit picture of at most `colours` (2..256) colours chosen and dithered by libjpeg's
// quantiser: QImage::Format_Indexed8 with its colour table. Throws VdlError on a corrupt
// picture.
QImage DecodeJpegPalette(std::span<const std::uint8_t> data, int colours = 256);

// Encodes a 24-bit (or any, converted first) picture at quality 1..100.
std::vector<std::uint8_t> EncodeJpeg(const QImage& image, int quality);

}  // namespace vdl::platform
