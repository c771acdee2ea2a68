#include "engine/capture/captureframe.h"

#include <cstring>
#include <exception>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "platform/bmpcodec.h"
#include "platform/jpeg.h"

namespace vdl::engine::capture {

CaptureFrameToBitmap::CaptureFrameToBitmap() = default;

CaptureFrameToBitmap::~CaptureFrameToBitmap() {
    sws_freeContext(sws_);
}

std::vector<std::uint8_t> CaptureFrameToBitmap::Convert(std::span<const std::uint8_t> frame,
                                                        const CaptureFormat& format) {
    if (frame.empty()) return {};
    if (format.mjpeg) {
        try {
            const QImage picture = vdl::platform::DecodeJpeg(frame);
            if (picture.isNull()) return {};
            return vdl::platform::WriteBmp(picture);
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

    const std::size_t row = vdl::platform::BmpRowSize(static_cast<std::size_t>(w));
    std::vector<std::uint8_t> bmp(54 + row * static_cast<std::size_t>(h));
    const std::size_t offset =
        vdl::platform::WriteBmpHeader(bmp, static_cast<std::size_t>(w), static_cast<std::size_t>(h));
    if (offset == 0) return {};
    bmp.resize(offset + row * static_cast<std::size_t>(h));

    sws_ = sws_getCachedContext(sws_, w, h, pix, w, h, AV_PIX_FMT_BGR24, SWS_POINT, nullptr,
                                nullptr, nullptr);
    if (sws_ == nullptr) return {};
    // swscale's vector loops read a little past the end of a plane; the device's frame is
    // copied into a buffer with room behind it, so nothing is read past what we own.
    const std::size_t slack = 64 + 8 * static_cast<std::size_t>(w);
    padded_.assign(frame.begin(), frame.begin() + need);
    padded_.resize(static_cast<std::size_t>(need) + slack, 0);
    const std::uint8_t* src[4] = {};
    int src_stride[4] = {};
    if (av_image_fill_arrays(const_cast<std::uint8_t**>(src), src_stride, padded_.data(), pix, w,
                             h, 1) < 0) {
        return {};
    }
    // Converted top-down (swscale's fast paths want a forward stride), then the rows are put
    // bottom-up into the file.
    top_down_.resize(row * static_cast<std::size_t>(h));
    std::uint8_t* dst[4] = {top_down_.data(), nullptr, nullptr, nullptr};
    int dst_stride[4] = {static_cast<int>(row), 0, 0, 0};
    if (sws_scale(sws_, src, src_stride, 0, h, dst, dst_stride) != h) return {};
    for (int y = 0; y < h; ++y) {
        std::memcpy(bmp.data() + offset + row * static_cast<std::size_t>(h - 1 - y),
                    top_down_.data() + row * static_cast<std::size_t>(y), row);
    }
    return bmp;
}

}  // namespace vdl::engine::capture
