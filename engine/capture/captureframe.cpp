#include "engine/capture/captureframe.h"

#include <exception>
#include <utility>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "platform/av/avhandles.h"
#include "platform/jpeg.h"

namespace vdl::engine::capture {

namespace {

// The bytes a raw frame of the format needs; 0 when the format cannot be converted.
std::size_t RawFrameBytes(const CaptureFormat& format) {
    const int w = format.width;
    const int h = format.height;
    if (format.mjpeg || w <= 0 || h <= 0 || w > kMaxCaptureSide || h > kMaxCaptureSide) return 0;
    // The format number comes from the device: only a value of FFmpeg's own table is an
    // AVPixelFormat at all, so it is checked as a number before it is used as one.
    if (format.pixel_format < 0 || format.pixel_format >= AV_PIX_FMT_NB) return 0;
    const auto pix = static_cast<AVPixelFormat>(format.pixel_format);
    if (av_pix_fmt_desc_get(pix) == nullptr || sws_isSupportedInput(pix) == 0) return 0;
    const int need = av_image_get_buffer_size(pix, w, h, 1);
    return need > 0 ? static_cast<std::size_t>(need) : 0;
}

}  // namespace

std::size_t RoomBehind(const CaptureFormat& format) {
    if (format.mjpeg || format.width <= 0 || format.width > kMaxCaptureSide) return 0;
    return 64 + 8 * static_cast<std::size_t>(format.width);
}

streams::DecodedFrame CaptureFrameToPicture::ConvertJpeg(std::span<const std::uint8_t> frame) {
    try {
        QImage picture = vdl::platform::DecodeJpeg(frame);
        if (picture.isNull()) return {};
        return maker_.Make(std::move(picture));
    } catch (const std::exception&) {
        return {};
    }
}

streams::DecodedFrame CaptureFrameToPicture::Convert(std::span<const std::uint8_t> frame,
                                                     const CaptureFormat& format) {
    if (frame.empty()) return {};
    if (format.mjpeg) return ConvertJpeg(frame);
    const std::size_t need = RawFrameBytes(format);
    if (need == 0 || frame.size() < need) return {};
    return Convert(buffers_.Copy(frame.first(need), RoomBehind(format)), format);
}

streams::DecodedFrame CaptureFrameToPicture::Convert(CapturedFrame frame,
                                                     const CaptureFormat& format) {
    if (frame.Empty()) return {};
    if (format.mjpeg) return ConvertJpeg(frame.Bytes());
    const std::size_t need = RawFrameBytes(format);
    if (need == 0 || frame.used < need) return {};
    // swscale's vector loops read a little past the end of a plane: the frame is converted
    // where it is only when its buffer has that room behind the planes.
    const std::size_t room = RoomBehind(format);
    if (frame.buffer->size - need < room) {
        frame = buffers_.Copy(frame.Bytes().first(need), room);
        if (frame.Empty()) return {};
    }
    vdl::platform::av::FramePtr f(av_frame_alloc());
    if (!f) return {};
    const auto pix = static_cast<AVPixelFormat>(format.pixel_format);
    if (av_image_fill_arrays(f->data, f->linesize, frame.buffer->data, pix, format.width,
                             format.height, 1) < 0) {
        return {};
    }
    f->buf[0] = frame.buffer.release();
    f->width = format.width;
    f->height = format.height;
    f->format = pix;
    return maker_.Make(*f);
}

}  // namespace vdl::engine::capture
