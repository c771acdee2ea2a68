/*
 * Splits a byte stream into JPEG pictures by searching for start markers. Feed appends each chunk
 * to one buffer and, at every start found, moves the bytes before it out to the sink and keeps the
 * remainder as the next frame. The scan position survives between calls, so old bytes are not
 * searched again. The picture still open when the stream ends comes out through TakeRest.
 */
#include "engine/http/pushframecutter.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vdl::engine::http {

namespace {

constexpr std::array<std::uint8_t, 3> kStart{0xFF, 0xD8, 0xFF};

// Returns the buffer's size when there is no start, which Feed takes as not found.
std::size_t FindStart(const std::vector<std::uint8_t>& buf, std::size_t from) {
    if (from >= buf.size()) return buf.size();
    const auto it = std::search(buf.begin() + static_cast<std::ptrdiff_t>(from), buf.end(),
                                kStart.begin(), kStart.end());
    return static_cast<std::size_t>(it - buf.begin());
}

// Position just after the last FF D9 found after the start marker, or 0 when none.
std::size_t EndOfLastEndMarker(const std::vector<std::uint8_t>& frame) {
    if (frame.size() < kStart.size() + 2) return 0;
    // Stops at index 4, so the FF of an end marker lies at index 3 or later. In FF D8 FF D9 the
    // last FF belongs to the start, and no end is reported.
    for (std::size_t i = frame.size() - 1; i > kStart.size(); --i) {
        if (frame[i] == 0xD9 && frame[i - 1] == 0xFF) return i + 1;
    }
    return 0;
}

}  // namespace

void TrimAfterLastEndMarker(std::vector<std::uint8_t>& frame) {
    const std::size_t end = EndOfLastEndMarker(frame);
    if (end != 0) frame.resize(end);
}

bool HasEndMarker(const std::vector<std::uint8_t>& frame) {
    return EndOfLastEndMarker(frame) != 0;
}

PushFrameCutter::FeedResult PushFrameCutter::Feed(std::string_view chunk, const FrameSink& sink) {
    buffer_.insert(buffer_.end(), chunk.begin(), chunk.end());
    for (;;) {
        // A frame's own start marker (and a start overlapping it) is not the end of it.
        const std::size_t from = in_frame_ ? std::max<std::size_t>(scanned_, 3) : scanned_;
        const std::size_t pos = FindStart(buffer_, from);
        if (pos == buffer_.size()) {
            // The last two bytes may be the beginning of a marker completed by the next chunk.
            scanned_ = std::max(from, buffer_.size() >= 2 ? buffer_.size() - 2 : 0);
            break;
        }
        // The new state is complete before the sink runs: if the sink stops the cutting, the
        // buffer already begins with the next frame's start.
        std::vector<std::uint8_t> rest(buffer_.begin() + static_cast<std::ptrdiff_t>(pos),
                                       buffer_.end());
        std::vector<std::uint8_t> frame;
        frame.swap(buffer_);
        frame.resize(pos);
        const bool had_frame = in_frame_;
        buffer_ = std::move(rest);
        in_frame_ = true;
        scanned_ = 3;
        if (had_frame && !frame.empty()) {
            TrimAfterLastEndMarker(frame);
            if (!sink(frame)) return FeedResult::kStopped;
        }
    }
    // Checked after all starts are cut, so only the unfinished remainder counts, not the whole
    // chunk.
    if (buffer_.size() > kMaxFrameBytes) {
        Clear();
        return FeedResult::kOverflow;
    }
    return FeedResult::kOk;
}

std::vector<std::uint8_t> PushFrameCutter::TakeRest() {
    std::vector<std::uint8_t> frame;
    if (in_frame_ && HasEndMarker(buffer_)) {
        frame.swap(buffer_);
        TrimAfterLastEndMarker(frame);
    }
    Clear();
    return frame;
}

void PushFrameCutter::Clear() {
    buffer_.clear();
    // Asks for the memory back, as clear alone keeps the capacity.
    buffer_.shrink_to_fit();
    in_frame_ = false;
    scanned_ = 0;
}

}  // namespace vdl::engine::http
