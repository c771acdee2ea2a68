#include "reader/bgrconverter.h"

#include <cstring>

#include "platform/pictureroom.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace vdl::reader {

BgrConverter::BgrConverter() : scaler_(SWS_BICUBIC) {}

bool BgrConverter::ConvertInto(const AVFrame* f, std::uint8_t* top_row, int stride) {
    if (!f || top_row == nullptr) return false;
    const QImage& picture = Convert(f);
    if (picture.isNull()) return false;
    // The caller's rows have no room behind them: the picture is converted into ours and its
    // pixels copied, row by row.
    const auto bytes = static_cast<std::size_t>(picture.width()) * 3;
    for (int y = 0; y < picture.height(); ++y) {
        std::memcpy(top_row + static_cast<std::ptrdiff_t>(y) * stride, picture.constScanLine(y),
                    bytes);
    }
    return true;
}

QImage BgrConverter::Convert(const AVFrame* f) {
    if (!f || f->width <= 0 || f->height <= 0 || f->format < 0) return {};
    const QSize size(f->width, f->height);
    // A picture still held by a caller is left alone; one nobody holds is written again.
    if (picture_.size() != size || !picture_.isDetached()) {
        picture_ = vdl::platform::RoomyPicture(size, QImage::Format_BGR888);
        if (picture_.isNull()) return {};
    }
    if (!scaler_.Convert(*f, f->width, f->height, picture_.bits(),
                         static_cast<int>(picture_.bytesPerLine()))) {
        picture_ = QImage();
        return {};
    }
    return picture_;
}

}  // namespace vdl::reader
