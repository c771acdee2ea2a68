/*
 * Turns a bitmap without a file header into a complete file. The header fields are read and
 * checked first, and output is built only when the rows they promise fit in the input. The helpers
 * work byte by byte, so neither alignment nor the machine's byte order matters.
 */
#include "engine/maker/dibframe.h"

#include <cstdlib>

namespace vdl::engine::maker {

namespace {

constexpr std::size_t kInfoHeader = 40;
constexpr std::size_t kFileHeader = 14;

// There is no bounds check here: the caller must first know that at + 4 bytes exist.
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> DibToBmFile(std::span<const std::uint8_t> dib) {
    if (dib.size() < kInfoHeader) return std::nullopt;
    if (Le32(dib, 0) != kInfoHeader) return std::nullopt;
    const auto width = static_cast<std::int32_t>(Le32(dib, 4));
    const auto height = static_cast<std::int32_t>(Le32(dib, 8));
    const std::uint16_t bits = Le16(dib, 14);
    const std::uint32_t compression = Le32(dib, 16);
    // A negative height (rows stored top-down) is accepted; only its absolute value counts below.
    if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
    if (compression != 0 || (bits != 16 && bits != 24 && bits != 32)) return std::nullopt;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 * 4 = 16
    // bytes. Even the largest width and height accepted above keep the total within 64 bits.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(height)));
    const std::uint64_t need = kInfoHeader + stride * rows;
    if (dib.size() < need) return std::nullopt;
    // The size field is 32 bits: a larger file could not say its own size.
    if (dib.size() + kFileHeader > 0xffffffffu) return std::nullopt;

    std::vector<std::uint8_t> out;
    out.reserve(dib.size() + kFileHeader);
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, static_cast<std::uint32_t>(dib.size() + kFileHeader));
    PutLe32(out, 0);
    PutLe32(out, kDibPixelOffset);
    // Bytes after the last row are copied too, which is why the size field comes from dib.size().
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

}  // namespace vdl::engine::maker
