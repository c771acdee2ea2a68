#pragma once
// Mask and tripwire bitmaps: pure red (R 255, G 0, B 0) marks a masked pixel in mask.bmp and
// a tripwire pixel in tripwire.bmp. The test is exact: (254, 0, 0) is not red.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include <QImage>

namespace vdl::analysis {

inline constexpr int kMaskWidth = 320;
inline constexpr int kMaskHeight = 240;

// b, g, r as they lie in a 24-bit (blue-green-red) pixel.
inline bool IsPureRed(const std::uint8_t* bgr) {
    return bgr[2] == 255 && bgr[1] == 0 && bgr[0] == 0;
}

// The bitmap stretched to width x height pixel by pixel, without blending: byte y*width + x is
// 1 when the bitmap pixel that lands on (x, y) is pure red, else 0. Source pixel
// (x * bitmap width / width, y * bitmap height / height). A null bitmap gives all zeros.
std::vector<std::uint8_t> StretchedRedPlane(const QImage& bitmap, int width, int height);

// Nearest-pixel stretch into a new 24-bit (Format_BGR888) picture with the same mapping.
// Grey sources come out grey (R = G = B).
QImage StretchNearest(const QImage& source, int width, int height);

// Loads mask.bmp or tripwire.bmp for a camera. A missing file gives a blank (all white)
// 320 x 240 bitmap; a damaged one gives nullptr (the camera then has no bitmap). With turn set
// the picture is turned 180 degrees, undoing the turn the editors show such a camera with.
std::shared_ptr<const QImage> LoadMotionBitmap(const std::filesystem::path& path, bool turn);

}  // namespace vdl::analysis
