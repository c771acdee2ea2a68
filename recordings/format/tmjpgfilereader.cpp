#include "recordings/format/tmjpgfilereader.h"

#include <exception>

#include "platform/jpeg.h"

namespace vdl::rec {

QImage tmjpgfilereader::ReadBitmap(double& time) {
    const auto picture = ReadFrame(time);
    if (!picture) return {};
    try {
        return platform::DecodeJpeg(*picture);
    } catch (const std::exception&) {
        // A damaged picture is no frame; the next one may be fine.
        return {};
    }
}

}  // namespace vdl::rec
