/*
 * Turns numbers and messages of the reader link into bytes and back, least significant byte first
 * whatever the machine's own order. The Put functions append to a growing buffer, the Get
 * functions read at a given offset, and the two Encode functions build whole messages from them.
 */
#include "recordings/format/link/readerlink.h"

#include <bit>
#include <cstring>

namespace vdl::rec {

namespace {

template <typename T>
void PutLe(std::vector<std::uint8_t>& out, T v) {
    using U = std::make_unsigned_t<T>;
    // Shifting the unsigned form keeps negative values well defined: a 32-bit 258 is written as 02
    // 01 00 00, and -2 as FE FF FF FF.
    const U u = static_cast<U>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
}

// Does no bounds check: the caller must make sure that offset + sizeof(T) bytes are there.
template <typename T>
T GetLe(std::span<const std::uint8_t> in, std::size_t offset) {
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        u |= static_cast<U>(static_cast<U>(in[offset + i]) << (8 * i));
    }
    return static_cast<T>(u);
}

}  // namespace

void PutInt32(std::vector<std::uint8_t>& out, std::int32_t v) {
    PutLe(out, v);
}

void PutInt64(std::vector<std::uint8_t>& out, std::int64_t v) {
    PutLe(out, v);
}

void PutDouble(std::vector<std::uint8_t>& out, double v) {
    // Sends the bit pattern, not a rounded value, so GetDouble restores exactly the same double.
    PutLe(out, std::bit_cast<std::int64_t>(v));
}

std::int32_t GetInt32(std::span<const std::uint8_t> in, std::size_t offset) {
    return GetLe<std::int32_t>(in, offset);
}

std::int64_t GetInt64(std::span<const std::uint8_t> in, std::size_t offset) {
    return GetLe<std::int64_t>(in, offset);
}

double GetDouble(std::span<const std::uint8_t> in, std::size_t offset) {
    return std::bit_cast<double>(GetLe<std::int64_t>(in, offset));
}

std::vector<std::uint8_t> EncodeRequest(std::int32_t code, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> out;
    out.reserve(4 + payload.size());
    PutInt32(out, code);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<std::uint8_t> EncodeReply(std::int32_t status, std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> out;
    out.reserve(8 + payload.size());
    // The leading length covers the status and the payload but not itself: a 10-byte payload gives
    // 14, in a message of 18 bytes. Requests carry no such length.
    PutInt32(out, static_cast<std::int32_t>(payload.size() + 4));
    PutInt32(out, status);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

}  // namespace vdl::rec
