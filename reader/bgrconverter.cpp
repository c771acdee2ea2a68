#include "reader/bgrconverter.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace vdl::reader {

BgrConverter::~BgrConverter() {
    sws_freeContext(sws_);
}

QImage BgrConverter::Convert(const AVFrame* f) {
    if (!f || f->width <= 0 || f->height <= 0 || f->format < 0) return {};
    sws_ = sws_getCachedContext(sws_, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                f->width, f->height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr,
                                nullptr, nullptr);
    if (!sws_) return {};
    QImage out(f->width, f->height, QImage::Format_BGR888);
    if (out.isNull()) return {};
    std::uint8_t* dst[4] = {out.bits(), nullptr, nullptr, nullptr};
    int stride[4] = {static_cast<int>(out.bytesPerLine()), 0, 0, 0};
    if (sws_scale(sws_, f->data, f->linesize, 0, f->height, dst, stride) != f->height) return {};
    return out;
}

}  // namespace vdl::reader
