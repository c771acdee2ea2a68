/*
 * Cuts a byte stream into pictures while taking headers and control messages out of it. Feed puts
 * the carried bytes before the new chunk, then repeats one step: NextMarker finds the nearest
 * marker, Keep stores or counts the bytes before it, and the marker's case decides where reading
 * goes on. A picture reaches the sink only when the next start marker arrives, so the latest one
 * stays in picture_ until then. Reset must come before bytes of another connection, or old carried
 * bytes would be joined to them.
 */
#include "engine/rawtcp/ctrlstreamparser.h"

#include <algorithm>
#include <iterator>

#include "engine/http/pushframecutter.h"
#include "engine/rawtcp/rawmessages.h"

namespace vdl::engine::rawtcp {

namespace {

constexpr std::string_view kStart = "\xFF\xD8\xFF";
// The shortest control message: "CTRL", code, length 0, 0xFF.
constexpr std::size_t kCtrlLengthOffset = 5;

// The cast matters where char is signed: 0xFF would otherwise read as -1, match no marker case and
// spoil the lengths.
std::uint8_t Byte(std::string_view data, std::size_t i) {
    return static_cast<std::uint8_t>(data[i]);
}

}  // namespace

void CtrlStreamParser::Reset() {
    carry_.clear();
    picture_.clear();
    in_picture_ = false;
    announced_ = 0;
    picture_announced_ = 0;
    outside_bytes_ = 0;
}

// Returns the earliest marker at or after from. A partial result can only come from the last bytes
// of the data: "abFR" gives kFrame at 2, partial, while "abFx" gives none, since "Fx" cannot
// become "FRME".
CtrlStreamParser::Found CtrlStreamParser::NextMarker(std::string_view data,
                                                     std::size_t from) const {
    for (std::size_t i = from; i < data.size(); ++i) {
        std::string_view magic;
        Marker marker = Marker::kNone;
        switch (Byte(data, i)) {
            case 'F':
                magic = kFrameMagic;
                marker = Marker::kFrame;
                break;
            case 'C':
                magic = kCtrlMagic;
                marker = Marker::kCtrl;
                break;
            case 0xFF:
                magic = kStart;
                marker = Marker::kStart;
                break;
            default:
                continue;
        }
        const std::string_view rest = data.substr(i, magic.size());
        if (rest.size() < magic.size()) {
            // The data ends inside what may be the marker: decide with the next chunk.
            if (magic.substr(0, rest.size()) == rest) return {marker, i, true};
            continue;
        }
        if (rest == magic) return {marker, i, false};
    }
    return {};
}

// Both limits are inclusive: exactly kMaxFrameBytes is accepted, one byte more is an overflow.
// Bytes outside a picture are only counted.
bool CtrlStreamParser::Keep(std::string_view bytes) {
    if (bytes.empty()) return true;
    if (in_picture_) {
        picture_.insert(picture_.end(), bytes.begin(), bytes.end());
        if (picture_.size() <= http::kMaxFrameBytes) return true;
    } else {
        outside_bytes_ += bytes.size();
        if (outside_bytes_ <= http::kMaxFrameBytes) return true;
    }
    picture_.clear();
    in_picture_ = false;
    outside_bytes_ = 0;
    return false;
}

CtrlStreamParser::FeedResult CtrlStreamParser::Feed(std::string_view chunk, const FrameSink& sink) {
    std::string joined;
    std::string_view data = chunk;
    if (!carry_.empty()) {
        joined.reserve(carry_.size() + chunk.size());
        // Copying the carried bytes out leaves carry_ free to be filled again while data still
        // points into joined.
        joined = carry_;
        joined.append(chunk);
        carry_.clear();
        data = joined;
    }
    std::size_t pos = 0;
    while (pos < data.size()) {
        const Found f = NextMarker(data, pos);
        const std::size_t until = f.marker == Marker::kNone ? data.size() : f.pos;
        // Bytes before the marker are settled first, so what is carried below starts at the marker
        // itself and is not kept twice.
        if (!Keep(data.substr(pos, until - pos))) return FeedResult::kOverflow;
        if (f.marker == Marker::kNone) break;
        if (f.partial) {
            carry_.assign(data.substr(f.pos));
            break;
        }
        switch (f.marker) {
            case Marker::kFrame: {
                if (data.size() - f.pos < kFrameHeaderSize) {
                    carry_.assign(data.substr(f.pos));
                    return FeedResult::kOk;
                }
                const std::size_t at = f.pos + kFrameLengthOffset;
                // The bytes 34 12 00 00 (hex) give 0x1234, or 4660. Each is widened before its
                // shift, as a shift by 24 could overflow a signed int.
                announced_ = static_cast<std::uint32_t>(Byte(data, at)) |
                             static_cast<std::uint32_t>(Byte(data, at + 1)) << 8 |
                             static_cast<std::uint32_t>(Byte(data, at + 2)) << 16 |
                             static_cast<std::uint32_t>(Byte(data, at + 3)) << 24;
                pos = f.pos + kFrameHeaderSize;
                break;
            }
            case Marker::kCtrl: {
                if (data.size() - f.pos <= kCtrlLengthOffset) {
                    carry_.assign(data.substr(f.pos));
                    return FeedResult::kOk;
                }
                // The 7 are four bytes of magic, the code, the length and the end byte. A length
                // of 3 makes 10 bytes, with the end byte at offset 9.
                const std::size_t total = std::size_t{Byte(data, f.pos + kCtrlLengthOffset)} + 7;
                if (data.size() - f.pos < total) {
                    carry_.assign(data.substr(f.pos));
                    return FeedResult::kOk;
                }
                if (Byte(data, f.pos + total - 1) == kCtrlEnd) {
                    pos = f.pos + total;
                } else {
                    // "CTRL" without its end byte is picture data.
                    if (!Keep(data.substr(f.pos, 1))) return FeedResult::kOverflow;
                    // Moving on by one byte, not by the supposed length, lets a real marker inside
                    // the false message still be found.
                    pos = f.pos + 1;
                }
                break;
            }
            case Marker::kStart: {
                if (in_picture_) {
                    in_picture_ = false;
                    // The sink gets picture_announced_, because announced_ may by now hold the
                    // length from the next picture's header. in_picture_ is already false, so
                    // after a stop, bytes are only counted until another start marker comes.
                    if (!sink(picture_, picture_announced_)) {
                        picture_.clear();
                        return FeedResult::kStopped;
                    }
                }
                static constexpr std::uint8_t kStartBytes[] = {0xFF, 0xD8, 0xFF};
                // assign replaces whatever the sink left in the vector, and puts back the marker
                // bytes that the scan steps over.
                picture_.assign(std::begin(kStartBytes), std::end(kStartBytes));
                in_picture_ = true;
                picture_announced_ = announced_;
                outside_bytes_ = 0;
                pos = f.pos + kStart.size();
                break;
            }
            case Marker::kNone:
                break;
        }
    }
    return FeedResult::kOk;
}

}  // namespace vdl::engine::rawtcp
