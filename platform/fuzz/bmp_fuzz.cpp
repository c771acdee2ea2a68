// Bitmaps come from capture devices, camera controls and files on disk: any bytes must give
// a picture or a null image, and a picture must survive our own writer and reader unchanged.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/bmpcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QImage img = vdl::platform::ReadBmp(std::span<const std::uint8_t>(data, size));
    if (img.isNull()) return 0;
    if (img.format() != QImage::Format_BGR888) __builtin_trap();
    if (vdl::platform::ReadBmp(vdl::platform::WriteBmp(img)) != img) __builtin_trap();
    return 0;
}
