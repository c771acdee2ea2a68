/*
 * Converts a frame to packed pixels in the caller's memory, reusing the swscale context between
 * calls. Convert rebuilds it when the key changes and sets the frame's colours then.
 */
#include "platform/av/bgrscaler.h"

#include "platform/av/framecolours.h"

namespace vdl::platform::av {

bool BgrScaler::Convert(const AVFrame& f, int width, int height, std::uint8_t* top_row,
                        int stride) {
    if (top_row == nullptr || f.width <= 0 || f.height <= 0 || f.format < 0 || width <= 0 ||
        height <= 0) {
        return false;
    }
    // Colours belong in the key because they are applied only on a rebuild.
    const Key key{f.width, f.height, f.format, width, height, f.colorspace, f.color_range};
    if (!sws_ || !(key == key_)) {
        sws_.reset(sws_getContext(f.width, f.height, static_cast<AVPixelFormat>(f.format), width,
                                  height, out_, flags_, nullptr, nullptr, nullptr));
        if (!sws_) {
            key_ = {};
            return false;
        }
        ApplyFrameColours(sws_.get(), f);
        key_ = key;
    }
    std::uint8_t* dst[4] = {top_row, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    // Fewer rows written than asked for counts as failure.
    return sws_scale(sws_.get(), f.data, f.linesize, 0, f.height, dst, strides) == height;
}

}  // namespace vdl::platform::av
