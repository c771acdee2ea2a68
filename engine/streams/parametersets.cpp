/*
 * Puts a stream's decoder setup in front of a packet that lacks it. SetupPrefix first asks
 * CarriesSetup about the packet, then takes the setup from AnnexBSetup, which passes on extradata
 * that already has start codes and rewrites an H.264 avcC record into that form. An empty result
 * means there is nothing to add or no setup to be had.
 */
#include "engine/streams/parametersets.h"

namespace vdl::engine::streams {

namespace {

constexpr std::uint8_t kStartCode[4] = {0, 0, 0, 1};

bool StartsWithStartCode(std::span<const std::uint8_t> b) {
    return (b.size() >= 3 && b[0] == 0 && b[1] == 0 && b[2] == 1) ||
           (b.size() >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == 1);
}

// Calls fn with the byte after every 00 00 01 start code; stops when fn returns true.
template <class Fn>
bool AnyUnit(std::span<const std::uint8_t> b, Fn fn) {
    // The bound keeps b[i + 3] inside, so a start code with no byte after it is passed over. A
    // four-byte code is found by its last three bytes.
    for (std::size_t i = 0; i + 3 < b.size(); ++i) {
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1 && fn(b[i + 3])) return true;
    }
    return false;
}

// An "avcC" record: version 1, profile, compatibility, level, length size, then the
// sequence and picture parameter sets, each with a 16-bit length.
std::vector<std::uint8_t> FromAvcC(std::span<const std::uint8_t> x) {
    std::vector<std::uint8_t> out;
    if (x.size() < 7 || x[0] != 1) return {};
    std::size_t pos = 5;
    for (int group = 0; group < 2; ++group) {
        if (pos >= x.size()) return {};
        // The upper three bits of the first count are reserved: 0xE1 means one sequence parameter
        // set. The picture set count uses its whole byte.
        const std::size_t count = group == 0 ? (x[pos] & 0x1f) : x[pos];
        ++pos;
        for (std::size_t i = 0; i < count; ++i) {
            if (pos + 2 > x.size()) return {};
            const std::size_t len = (std::size_t{x[pos]} << 8) | x[pos + 1];
            pos += 2;
            // pos is at most x.size() here, so the subtraction can't wrap. A set cut short
            // discards those already converted.
            if (len > x.size() - pos) return {};
            out.insert(out.end(), std::begin(kStartCode), std::end(kStartCode));
            out.insert(out.end(), x.begin() + static_cast<std::ptrdiff_t>(pos),
                       x.begin() + static_cast<std::ptrdiff_t>(pos + len));
            pos += len;
        }
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> AnnexBSetup(const VideoStream& stream) {
    const std::span<const std::uint8_t> x(stream.extradata);
    if (x.empty()) return {};
    if (StartsWithStartCode(x)) return stream.extradata;
    if (stream.codec == VideoStream::Codec::kH264) return FromAvcC(x);
    return {};
}

bool CarriesSetup(const VideoStream& stream, std::span<const std::uint8_t> packet) {
    // A packet without a leading start code is left alone, as start-code setup would not match its
    // framing.
    if (!StartsWithStartCode(packet)) return true;
    switch (stream.codec) {
        case VideoStream::Codec::kH264:
            // The low five bits are the unit type, 7 being a sequence parameter set: 0x67 & 0x1f
            // is 7.
            return AnyUnit(packet, [](std::uint8_t h) { return (h & 0x1f) == 7; });
        case VideoStream::Codec::kMpeg4:
            return AnyUnit(packet, [](std::uint8_t c) { return c == 0xB0 || (c & 0xF0) == 0x20; });
        case VideoStream::Codec::kOther:
            return true;
    }
    return true;
}

std::vector<std::uint8_t> SetupPrefix(const VideoStream& stream,
                                      std::span<const std::uint8_t> packet) {
    if (CarriesSetup(stream, packet)) return {};
    std::vector<std::uint8_t> out = AnnexBSetup(stream);
    if (out.empty()) return {};
    // The caller gets setup and packet joined, not the setup alone.
    out.insert(out.end(), packet.begin(), packet.end());
    return out;
}

}  // namespace vdl::engine::streams
