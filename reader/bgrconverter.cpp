#include "reader/bgrconverter.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace vdl::reader {

BgrConverter::BgrConverter() : scaler_(SWS_BICUBIC) {}

bool BgrConverter::ConvertInto(const AVFrame* f, std::uint8_t* top_row, int stride) {
    if (!f) return false;
    return scaler_.Convert(*f, f->width, f->height, top_row, stride);
}

QImage BgrConverter::Convert(const AVFrame* f) {
    if (!f || f->width <= 0 || f->height <= 0 || f->format < 0) return {};
    QImage out(f->width, f->height, QImage::Format_BGR888);
    if (out.isNull()) return {};
    if (!ConvertInto(f, out.bits(), static_cast<int>(out.bytesPerLine()))) return {};
    return out;
}

}  // namespace vdl::reader
