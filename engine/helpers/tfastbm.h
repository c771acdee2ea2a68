#pragma once
// Fast pixel access to a 24-bit (QImage::Format_BGR888) or 8-bit (Format_Grayscale8) bitmap:
// a table of row addresses filled once, then plain byte access with no per-pixel painter
// calls. Motion detection and the level stretch read every pixel of every analysed frame
// through it. Colours are 0x00BBGGRR (red in the low byte).
//
// The accessors do not check x and y (callers loop over Width() x Height()); debug builds
// assert them.
#include <array>
#include <cassert>
#include <cstdint>

#include <QImage>

namespace vdl::engine {

class tfastbm {
  public:
    static constexpr int kMaxRows = 1800;

    // Raises VdlError: kNilBitmapMessage without a bitmap, kNot24BitMessage for any format
    // but the two above, kBitmapTooBigMessage above kMaxRows rows. After a failure nothing is
    // attached. The bitmap is not owned; it is detached from any shared copy here, so writes
    // through SetPixel reach this bitmap only. Keep it alive and unresized while attached.
    void Attach(QImage* bitmap);

    QImage* Bitmap() const { return bitmap_; }
    int BytesPerPixel() const { return bytes_per_pixel_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::uint8_t* Row(int y) const {
        assert(y >= 0 && y < height_);
        return rows_[static_cast<std::size_t>(y)];
    }

    std::uint32_t GetPixel(int x, int y) const {
        assert(x >= 0 && x < width_);
        const std::uint8_t* row = Row(y);
        if (bytes_per_pixel_ == 3) {
            const std::uint8_t* p = row + x * 3;  // blue, green, red in memory
            return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 |
                   p[2];
        }
        return row[x] * 0x010101u;
    }

    void SetPixel(int x, int y, std::uint32_t color) {
        assert(x >= 0 && x < width_);
        std::uint8_t* row = Row(y);
        if (bytes_per_pixel_ == 3) {
            std::uint8_t* p = row + x * 3;
            p[0] = static_cast<std::uint8_t>(color >> 16);
            p[1] = static_cast<std::uint8_t>(color >> 8);
            p[2] = static_cast<std::uint8_t>(color);
        } else {
            row[x] = static_cast<std::uint8_t>(color >> 16);  // the blue component
        }
    }

  private:
    QImage* bitmap_ = nullptr;
    int bytes_per_pixel_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::array<std::uint8_t*, kMaxRows> rows_{};
};

}  // namespace vdl::engine
