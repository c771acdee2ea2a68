/*
 * Wraps a QImage's pixels in an AVFrame without copying them. The image's format picks the FFmpeg
 * one, and a format outside the switch yields a null handle.
 */
#include "platform/av/imageframe.h"

#include <QtEndian>

namespace vdl::platform::av {

namespace {

AVPixelFormat PixelFormatOf(QImage::Format format) {
    switch (format) {
        case QImage::Format_BGR888:
            return AV_PIX_FMT_BGR24;
        case QImage::Format_RGB888:
            return AV_PIX_FMT_RGB24;
        case QImage::Format_Grayscale8:
            return AV_PIX_FMT_GRAY8;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
            // 0xAARRGGBB words: blue first in memory on a little-endian machine.
            return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? AV_PIX_FMT_BGRA
                                                                 : AV_PIX_FMT_ARGB;
        default:
            return AV_PIX_FMT_NONE;
    }
}

}  // namespace

FramePtr FrameOverImage(const QImage& picture) {
    if (picture.isNull()) return {};
    const AVPixelFormat format = PixelFormatOf(picture.format());
    if (format == AV_PIX_FMT_NONE) return {};
    FramePtr frame(av_frame_alloc());
    if (!frame) return {};
    frame->width = picture.width();
    frame->height = picture.height();
    frame->format = format;
    // The cast is needed because AVFrame has no const data pointers. No buffer reference is
    // attached, so freeing the frame leaves the pixels to the picture, and code that writes
    // through the frame would change the picture itself.
    frame->data[0] = const_cast<std::uint8_t*>(picture.constBits());
    frame->linesize[0] = static_cast<int>(picture.bytesPerLine());
    return frame;
}

}  // namespace vdl::platform::av
