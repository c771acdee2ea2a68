#pragma once
// Cuts a motion-JPEG push stream into pictures. A picture starts at the three bytes FF D8 FF
// and runs to the next such start; the multipart text that follows a picture (the closing
// line, the next part's boundary and headers) is cut off after the picture's last FF D9.
//
// Every start in a chunk ends the frame before it, and a start split across two chunks is
// still found, so the same frames come out however the stream was split into chunks. Bytes
// before the first start (the first part's headers) are never handed on as a frame.
//
// A frame that grows beyond kMaxFrameBytes without being completed is dropped; the caller
// ends the request (a stream that never carries a picture start cannot eat the memory).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vdl::engine::http {

// The largest frame a driver collects before it gives the connection up.
inline constexpr std::size_t kMaxFrameBytes = 900000;

// Drops whatever follows the last end-of-picture marker (FF D9) after the start; a frame
// without one is left as it is.
void TrimAfterLastEndMarker(std::vector<std::uint8_t>& frame);
// True when the frame holds an end-of-picture marker after its start marker.
bool HasEndMarker(const std::vector<std::uint8_t>& frame);

class PushFrameCutter {
  public:
    enum class FeedResult {
        kOk,        // every complete frame was handed on
        kStopped,   // the frame sink asked to stop; the rest of the chunk is kept
        kOverflow,  // the frame outgrew kMaxFrameBytes and was dropped
    };
    // Gets each complete frame (it may keep the bytes: they are moved out); false stops the
    // cutting for this chunk.
    using FrameSink = std::function<bool(std::vector<std::uint8_t>& frame)>;

    FeedResult Feed(std::string_view chunk, const FrameSink& sink);
    // At the end of a connection: the frame collected so far, when it is a whole picture
    // (begins with a start and holds an end marker), trimmed; else empty. Clears the cutter.
    std::vector<std::uint8_t> TakeRest();
    void Clear();
    // Bytes held: the frame being collected, or the bytes before the first start.
    std::size_t PendingBytes() const { return buffer_.size(); }

  private:
    std::vector<std::uint8_t> buffer_;
    bool in_frame_ = false;    // buffer_ begins with a start marker
    std::size_t scanned_ = 0;  // positions of buffer_ already searched for a start
};

}  // namespace vdl::engine::http
