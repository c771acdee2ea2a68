#include "engine/capture/captureframe.h"

#include <exception>
#include <utility>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "platform/av/avhandles.h"
#include "platform/jpeg.h"

namespace vdl::engine::capture {

namespace {

void FreeFrameBytes(void* opaque, std::uint8_t*) {
    delete static_cast<std::vector<std::uint8_t>*>(opaque);
}

}  // namespace

streams::DecodedFrame CaptureFrameToPicture::Convert(std::vector<std::uint8_t> frame,
                                                     const CaptureFormat& format) {
    if (frame.empty()) return {};
    if (format.mjpeg) {
        try {
            QImage picture = vdl::platform::DecodeJpeg(frame);
            if (picture.isNull()) return {};
            return streams::DecodedFrame(std::move(picture));
        } catch (const std::exception&) {
            return {};
        }
    }
    const int w = format.width;
    const int h = format.height;
    if (w <= 0 || h <= 0 || w > kMaxCaptureSide || h > kMaxCaptureSide) return {};
    // The format number comes from the device: only a value of FFmpeg's own table is an
    // AVPixelFormat at all, so it is checked as a number before it is used as one.
    if (format.pixel_format < 0 || format.pixel_format >= AV_PIX_FMT_NB) return {};
    const auto pix = static_cast<AVPixelFormat>(format.pixel_format);
    if (av_pix_fmt_desc_get(pix) == nullptr || sws_isSupportedInput(pix) == 0) return {};
    const int need = av_image_get_buffer_size(pix, w, h, 1);
    if (need <= 0 || frame.size() < static_cast<std::size_t>(need)) return {};

    // swscale's vector loops read a little past the end of a plane; the frame gets room behind
    // it, so nothing is read past what we own.
    const std::size_t slack = 64 + 8 * static_cast<std::size_t>(w);
    frame.resize(static_cast<std::size_t>(need) + slack, 0);
    vdl::platform::av::FramePtr f(av_frame_alloc());
    if (!f) return {};
    auto* bytes = new std::vector<std::uint8_t>(std::move(frame));
    f->buf[0] = av_buffer_create(bytes->data(), bytes->size(), &FreeFrameBytes, bytes,
                                 AV_BUFFER_FLAG_READONLY);
    if (f->buf[0] == nullptr) {
        delete bytes;
        return {};
    }
    f->width = w;
    f->height = h;
    f->format = pix;
    if (av_image_fill_arrays(f->data, f->linesize, bytes->data(), pix, w, h, 1) < 0) return {};
    return maker_.Make(*f);
}

}  // namespace vdl::engine::capture
