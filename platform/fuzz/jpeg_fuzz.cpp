// Camera pictures arrive from the network: any bytes must end in a picture or a VdlError,
// at every decode size, in both colour modes and through the 256-colour quantiser.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/error.h"
#include "platform/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        const vdl::platform::JpegInfo info = vdl::platform::ReadJpegInfo(bytes);
        if (info.width <= 0 || info.height <= 0) __builtin_trap();
    } catch (const vdl::platform::VdlError&) {
    }
    for (const int scale : {1, 2, 4, 8}) {
        try {
            const QImage img = vdl::platform::DecodeJpeg(bytes, scale, scale == 4);
            if (img.isNull()) __builtin_trap();  // success always gives a picture
        } catch (const vdl::platform::VdlError&) {
        }
    }
    try {
        const QImage img = vdl::platform::DecodeJpegPalette(bytes, 256);
        if (img.isNull() || img.colorCount() > 256) __builtin_trap();
    } catch (const vdl::platform::VdlError&) {
    }
    return 0;
}
