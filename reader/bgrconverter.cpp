#include "reader/bgrconverter.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace vdl::reader {

BgrConverter::~BgrConverter() {
    sws_freeContext(sws_);
}

bool BgrConverter::ConvertInto(const AVFrame* f, std::uint8_t* top_row, int stride) {
    if (!f || !top_row || f->width <= 0 || f->height <= 0 || f->format < 0) return false;
    sws_ = sws_getCachedContext(sws_, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                f->width, f->height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr,
                                nullptr, nullptr);
    if (!sws_) return false;
    std::uint8_t* dst[4] = {top_row, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    return sws_scale(sws_, f->data, f->linesize, 0, f->height, dst, strides) == f->height;
}

QImage BgrConverter::Convert(const AVFrame* f) {
    if (!f || f->width <= 0 || f->height <= 0 || f->format < 0) return {};
    QImage out(f->width, f->height, QImage::Format_BGR888);
    if (out.isNull()) return {};
    if (!ConvertInto(f, out.bits(), static_cast<int>(out.bytesPerLine()))) return {};
    return out;
}

}  // namespace vdl::reader
