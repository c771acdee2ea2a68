/*
 * Turns an FFmpeg error code into text, with the bare number as fallback when the buffer stays
 * empty.
 */
#include "platform/av/averror.h"

extern "C" {
#include <libavutil/error.h>
}

namespace vdl::platform::av {

std::string AvErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) < 0 && text[0] == '\0') {
        return "error " + std::to_string(code);
    }
    return text;
}

}  // namespace vdl::platform::av
