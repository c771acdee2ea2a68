#pragma once
// Picture helpers: YCbCr conversion, the automatic level stretch of the picture enhancer,
// drawing a picture held in memory (camera snapshots, thumbnails embedded in recordings),
// and turning pictures.
#include <cstdint>
#include <span>
#include <vector>

#include <QImage>

namespace vdl::engine {

// One pixel from Y, Cb, Cr (each 0..255), integer arithmetic truncating toward zero, each
// component clamped to 0..255. Returns 0x00BBGGRR.
std::uint32_t YCbCrToRGB(int y, int cb, int cr);

// Stretches each colour channel of a 24-bit or 8-bit bitmap between its clipped low and high
// values around a middle pulled toward the median by blend (0..20). Nothing when clip is
// outside 0..100. A channel whose bounds meet or cross, whose middle is not strictly between
// them, or that has no pixels between bins 1 and 254 is left as it is.
// Raises the tfastbm messages for other bitmap formats or bitmaps over 1800 rows.
void AutoLevels(QImage& bitmap, int clip, int blend);

// Draws the picture held in the bytes over the whole bitmap: a JPEG starting at the first
// FF D8 FF DB, else (for more than 9600 bytes) the 80 x 60 YCbCr 4:2:2 picture in the last
// 9600 bytes; otherwise, or when the JPEG cannot be decoded, nothing. Never raises.
void DrawStreamPicture(std::span<const std::uint8_t> stream, QImage& bitmap);

// Turns a picture: kind 0 as it is, 1 by 180 degrees, 2 a quarter turn clockwise (source
// pixel (x, y) lands on (height - 1 - y, x)), 3 a quarter turn counter-clockwise ((x, y) lands
// on (y, width - 1 - x)). Any other kind leaves it as it is. The result is 24-bit for kinds 1
// to 3 (8-bit pictures stay 8-bit); pictures of other formats are converted to 24-bit first.
// Quarter turns work at any size.
QImage RotatePicture(const QImage& source, int kind);

// The same for a JPEG picture: kind 0 (and any unknown kind) copies the bytes unchanged;
// kinds 1 to 3 decode, turn and encode again at the given quality.
// Raises VdlError when the source is not a decodable JPEG.
std::vector<std::uint8_t> RotateJpeg(std::span<const std::uint8_t> source, int kind,
                                     int quality = 90);

// bitmap := source turned 180 degrees (same size and format).
void Rotate180Bitmap(const QImage& source, QImage& bitmap);

}  // namespace vdl::engine
