#include "platform/av/framecolours.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace vdl::platform::av {

namespace {

// swscale's table of the matrix; the ones it does not have fall back to BT.601.
const int* MatrixOf(AVColorSpace space) {
    int s = static_cast<int>(space);
    if (s < 1 || s > 10 || s == 8) s = SWS_CS_ITU601;
    return sws_getCoefficients(s);
}

}  // namespace

bool ApplyFrameColours(SwsContext* sws, const AVFrame& frame) {
    if (sws == nullptr) return false;
    int* inv_table = nullptr;
    int* table = nullptr;
    int src_full = 0;
    int dst_full = 0;
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    if (sws_getColorspaceDetails(sws, &inv_table, &src_full, &table, &dst_full, &brightness,
                                 &contrast, &saturation) < 0) {
        return false;  // not a YCbCr source: nothing to set
    }
    const int* matrix = MatrixOf(frame.colorspace);
    // The range the frame states wins; without one the format's own (a "J" format is full)
    // stays as swscale took it.
    if (frame.color_range == AVCOL_RANGE_JPEG) {
        src_full = 1;
    } else if (frame.color_range == AVCOL_RANGE_MPEG) {
        src_full = 0;
    }
    return sws_setColorspaceDetails(sws, matrix, src_full, matrix, dst_full, brightness,
                                    contrast, saturation) >= 0;
}

}  // namespace vdl::platform::av
