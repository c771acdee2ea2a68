/*
 * Reads and writes the bitmaps that the editor states paint on, and merges them with the camera
 * picture for display. Loading ends in a 320 x 240 BGR888 image whether the file is missing,
 * unreadable or good, so the painting code can index three bytes per pixel. WhiteBitmap is both
 * the fallback and the base on which the red pixels are set.
 */
#include "alarms/editors/motionbitmapfiles.h"

#include "analysis/motionbitmaps.h"
#include "platform/bmpcodec.h"
#include "platform/jpeg.h"

namespace vdl::alarms {

using vdl::analysis::kMaskHeight;
using vdl::analysis::kMaskWidth;

QImage WhiteBitmap() {
    QImage white(kMaskWidth, kMaskHeight, QImage::Format_BGR888);
    white.fill(Qt::white);
    return white;
}

PictureLoad LoadEditorPicture(const std::filesystem::path& camera_folder, bool turn,
                              QImage& picture) {
    // Set before the first return, so a missing or unreadable file also leaves the caller a white
    // picture of the right size.
    picture = WhiteBitmap();
    const auto file = camera_folder / "lastpic.jpg";
    std::error_code ec;
    // With an error_code, exists returns false instead of throwing, so a failed lookup counts as
    // Missing.
    if (!std::filesystem::exists(file, ec)) return PictureLoad::Missing;
    try {
        const auto bytes = vdl::platform::ReadWholeFile(file);
        if (!bytes) return PictureLoad::Unreadable;
        QImage decoded = vdl::platform::DecodeJpeg(*bytes);
        if (decoded.isNull()) return PictureLoad::Unreadable;
        decoded = decoded.convertToFormat(QImage::Format_BGR888)
                      .scaled(kMaskWidth, kMaskHeight, Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
        // Mirroring on both axes equals a turn by 180 degrees: pixel (0, 0) ends up at (319, 239).
        if (turn) decoded = decoded.mirrored(true, true);
        picture = decoded;
        return PictureLoad::Ok;
    } catch (const std::exception&) {
        return PictureLoad::Unreadable;
    }
}

QImage LoadEditorBitmap(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return WhiteBitmap();
    const QImage read = vdl::platform::ReadBmpFile(file);
    if (read.isNull()) return WhiteBitmap();
    // Only pure red counts; every other pixel is shown and saved white.
    const auto red = vdl::analysis::StretchedRedPlane(read, kMaskWidth, kMaskHeight);
    QImage bitmap = WhiteBitmap();
    // The plane is indexed row by row without padding: x 5 in row 2 is entry 2 * 320 + 5 = 645.
    // Bytes are written as blue, green, red.
    for (int y = 0; y < kMaskHeight; ++y) {
        std::uint8_t* row = bitmap.scanLine(y);
        for (int x = 0; x < kMaskWidth; ++x)
            if (red[static_cast<std::size_t>(y * kMaskWidth + x)]) {
                row[3 * x] = 0;
                row[3 * x + 1] = 0;
                row[3 * x + 2] = 255;
            }
    }
    return bitmap;
}

void SaveEditorBitmap(const std::filesystem::path& file, const QImage& bitmap,
                      const vdl::platform::ReplaceOptions& options) {
    const auto bytes = vdl::platform::WriteBmp(bitmap.convertToFormat(QImage::Format_BGR888));
    vdl::platform::AtomicReplace(file, bytes, options);
}

QImage OverlayRed(const QImage& picture, const QImage& bitmap) {
    QImage out = picture.convertToFormat(QImage::Format_BGR888);
    // Bounded by the smaller of the two images, so a picture and bitmap of different sizes never
    // read or write past a row.
    for (int y = 0; y < out.height() && y < bitmap.height(); ++y) {
        const std::uint8_t* src = bitmap.constScanLine(y);
        std::uint8_t* dst = out.scanLine(y);
        for (int x = 0; x < out.width() && x < bitmap.width(); ++x)
            if (vdl::analysis::IsPureRed(src + 3 * x)) {
                dst[3 * x] = 0;
                dst[3 * x + 1] = 0;
                dst[3 * x + 2] = 255;
            }
    }
    return out;
}

}  // namespace vdl::alarms
