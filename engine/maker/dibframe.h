#pragma once
// The ACTi control's picture (a 40-byte bitmap information header and its rows, no file
// header) made into a "BM" file: "BM", n + 14, 0 and 54 as 32-bit little-endian numbers, then
// the n bytes. Only what that file header describes is accepted: a 40-byte header of an
// uncompressed 16-, 24- or 32-bit picture whose rows are all there. A picture cut short (by
// the copy's buffer size, or below 40 bytes) is no frame: a file promising rows it lacks
// would be read past its end by whoever trusts it.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vdl::engine::maker {

inline constexpr std::uint32_t kDibPixelOffset = 54;

std::optional<std::vector<std::uint8_t>> DibToBmFile(std::span<const std::uint8_t> dib);

}  // namespace vdl::engine::maker
