/*
 * Checks a bitmap's format and height, then records the address of each row so that pixels can be
 * reached without further calls into QImage.
 */
#include "engine/helpers/tfastbm.h"

#include <string>

#include "engine/settings/helpermessages.h"
#include "platform/error.h"

namespace vdl::engine {

void tfastbm::Attach(QImage* bitmap) {
    bitmap_ = nullptr;
    bytes_per_pixel_ = 0;
    width_ = height_ = 0;
    if (bitmap == nullptr) throw platform::VdlError(std::string(kNilBitmapMessage));
    int bpp = 0;
    switch (bitmap->format()) {
        case QImage::Format_BGR888:
            bpp = 3;
            break;
        case QImage::Format_Grayscale8:
            bpp = 1;
            break;
        default:
            throw platform::VdlError(std::string(kNot24BitMessage));
    }
    // rows_ has kMaxRows entries, so this check must come before the loop that fills it.
    if (bitmap->height() > kMaxRows) throw platform::VdlError(std::string(kBitmapTooBigMessage));
    // bits() detaches a shared image once; every row address below stays valid after that.
    std::uint8_t* base = bitmap->bits();
    // The stride can exceed the pixel bytes because QImage pads rows to four bytes: five 24-bit
    // pixels take 16 bytes, not 15.
    const qsizetype stride = bitmap->bytesPerLine();
    for (int y = 0; y < bitmap->height(); ++y)
        rows_[static_cast<std::size_t>(y)] = base + y * stride;
    bitmap_ = bitmap;
    bytes_per_pixel_ = bpp;
    width_ = bitmap->width();
    height_ = bitmap->height();
}

}  // namespace vdl::engine
