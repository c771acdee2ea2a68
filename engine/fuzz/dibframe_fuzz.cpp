// The ACTi control's picture of any bytes made into a "BM" file: accepted only when whole,
// and then a file whose size field and rows the bitmap reader takes without reading past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/maker/dibframe.h"
#include "platform/bmpcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = vdl::engine::maker::DibToBmFile(std::span<const std::uint8_t>(data, size));
    if (!file) return 0;
    if (file->size() != size + 14) std::abort();
    const std::uint32_t stated = static_cast<std::uint32_t>((*file)[2]) |
                                 static_cast<std::uint32_t>((*file)[3]) << 8 |
                                 static_cast<std::uint32_t>((*file)[4]) << 16 |
                                 static_cast<std::uint32_t>((*file)[5]) << 24;
    if (stated != file->size()) std::abort();
    // Small pictures are read back whole.
    if (size < (1u << 20)) (void)vdl::platform::ReadBmp(*file);
    return 0;
}
