#pragma once
// The Didiv camera's stream (type 4, after "[" has started it): pictures, each announced by a
// 13-byte "FRME" header (its length, little-endian, at offset 9) and beginning with FF D8 FF,
// with control messages ("CTRL", code, length n, n bytes, 0xFF) mixed in. A picture runs from
// its start marker to the next start marker; headers and control messages are cut out of it.
//
// Every header, control message and start marker is found wherever the chunks happen to
// split it: a piece that cannot yet be told apart (a header or message cut short, the first
// bytes of a marker at a chunk's end) is carried, at most a few hundred bytes, to the next
// chunk, so the same pictures come out however the stream was split. A picture is reported
// with the length its own header announced. Bytes outside any picture are not kept, but
// more than kMaxFrameBytes of them, or a picture growing beyond that, is an overflow.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::engine::rawtcp {

class CtrlStreamParser {
  public:
    static constexpr std::string_view kFrameMagic = "FRME";
    static constexpr std::size_t kFrameHeaderSize = 13;
    static constexpr std::size_t kFrameLengthOffset = 9;

    enum class FeedResult {
        kOk,        // every complete picture was handed on
        kStopped,   // the sink asked to stop; the rest of the chunk is dropped
        kOverflow,  // too many bytes without a picture start; the picture was dropped
    };
    // Gets each completed picture (it may take the bytes) and the length its header announced
    // (0 when none came before it); false stops the parsing of this chunk.
    using FrameSink =
        std::function<bool(std::vector<std::uint8_t>& frame, std::uint32_t announced)>;

    FeedResult Feed(std::string_view chunk, const FrameSink& sink);
    // Forgets everything, for a new connection.
    void Reset();

    // The length from the most recent header.
    std::uint32_t LastAnnouncedLength() const { return announced_; }
    std::size_t CarriedBytes() const { return carry_.size(); }
    // Bytes of the picture being collected.
    std::size_t PictureBytes() const { return picture_.size(); }

  private:
    enum class Marker { kNone, kFrame, kCtrl, kStart };
    struct Found {
        Marker marker = Marker::kNone;
        std::size_t pos = 0;
        bool partial = false;  // the data ends inside what may be this marker
    };
    Found NextMarker(std::string_view data, std::size_t from) const;
    // Keeps stream bytes that are neither header, message nor marker; false on overflow.
    bool Keep(std::string_view bytes);

    std::string carry_;
    std::vector<std::uint8_t> picture_;  // begins with a start marker when in_picture_
    bool in_picture_ = false;
    std::uint32_t announced_ = 0;          // from the latest header
    std::uint32_t picture_announced_ = 0;  // the current picture's header
    std::size_t outside_bytes_ = 0;        // bytes dropped since the last picture start
};

}  // namespace vdl::engine::rawtcp
