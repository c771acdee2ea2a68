// Motion and tripwire comparisons over pictures, masks, sizes and settings built from the
// input: no input may read or write outside a picture, a mask or the block map, and every
// result must be a valid code with a score of 0..316.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include <QImage>

#include "analysis/motiondetection.h"

namespace {

using namespace vdl::analysis;

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Pixel bytes repeat the rest of the input so that small inputs still fill pictures.
    std::uint8_t Pixel() {
        if (size_ == 0) return 0;
        return data_[(pixel_++) % size_];
    }
    std::span<const std::uint8_t> Rest() const {
        return pos_ < size_ ? std::span(data_ + pos_, size_ - pos_)
                            : std::span<const std::uint8_t>();
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::size_t pixel_ = 0;
};

QImage Picture(Input& in, int w, int h, bool grey) {
    if (w <= 0 || h <= 0) return QImage();
    QImage img(w, h, grey ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    const int bytes = grey ? w : 3 * w;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = img.scanLine(y);
        for (int x = 0; x < bytes; ++x) {
            const std::uint8_t v = in.Pixel();
            // Bias colour pictures and masks towards pure red so masks and tripwires engage.
            row[x] = (!grey && v < 64) ? ((x % 3 == 2) ? 255 : 0) : v;
        }
    }
    return img;
}

void Check(const MotionResult& r) {
    if ((r.code != 0 && r.code != 1) || r.score < 0 || r.score > 316) __builtin_trap();
    if (r.score == 0 && r.code == 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const std::uint8_t flags = in.Byte();
    int w = in.Byte() % 40;
    int h = in.Byte() % 40;
    // Tall or wide grids reach past the block map's 321 x 241 cells.
    if (flags & 0x10) h += 260;
    if (flags & 0x20) w += 330;
    const auto cell = static_cast<std::int8_t>(in.Byte());
    const auto threshold = static_cast<std::int8_t>(in.Byte());
    const auto sensitivity = static_cast<std::int8_t>(in.Byte());
    const std::uint8_t min_brightness = in.Byte();
    const int mw = in.Byte() % 24;
    const int mh = in.Byte() % 24;
    const int tw = in.Byte() % 24;
    const int th = in.Byte() % 24;
    const int dw = (flags & 0x08) ? in.Byte() % 3 : 0;  // a second picture of another size

    tmotionsettingsrec rec;
    rec.SetCellSize(cell == 100 ? 100 : cell);
    rec.SetThreshold(threshold);
    rec.SetSensitivity(sensitivity);
    const QImage a = Picture(in, w, h, flags & 0x02);
    const QImage b = Picture(in, w + dw, h, flags & 0x04);
    auto mask = std::make_shared<const QImage>(Picture(in, mw, mh, false));
    auto wire = std::make_shared<const QImage>(Picture(in, tw, th, false));
    const CameraMotionSettings settings(rec, flags & 0x01, mask, wire, min_brightness);

    auto map = std::make_unique<BlockMap>();  // on the heap, so a write past it is caught
    Check(DetectMotion(a, b, settings, *map));
    Check(DetectTripwire(a, b, settings));
    if (w <= 64 && h <= 64) {  // full-size bitmaps shrink by 4 first
        Check(DetectMotionInBitmaps(a, b, settings, *map));
        Check(DetectTripwireInBitmaps(a, b, settings));
    }
    // The rest as a JPEG frame, decoded the way the camera threads decode theirs.
    if (flags & 0x40) {
        try {
            const QImage frame = DecodeQuarter(in.Rest(), flags & 0x80);
            Check(DetectMotion(frame, frame, settings, *map));
            Check(DetectMotion(a, frame, settings, *map));
        } catch (...) {
        }
    }
    return 0;
}
