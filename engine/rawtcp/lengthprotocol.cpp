/*
 * Reads a stream of replies, each a short head and then a picture, where the end of one reply
 * triggers the request for the next. DataIn first fills head_, then the host's frame stream, and
 * in_frame_ tells which of the two the next chunk belongs to. FrameDone hands the picture on and
 * empties the stream before the new request leaves.
 */
#include "engine/rawtcp/lengthprotocol.h"

#include <algorithm>

#include "engine/rawtcp/protocolsteps.h"
#include "engine/rawtcp/rawmessages.h"

namespace vdl::engine::rawtcp {

void LengthProtocol::Start() {
    in_frame_ = false;
    head_.clear();
    reply_length_ = 0;
}

void LengthProtocol::Connected(int code) {
    SendOnConnect(host_, code, kLengthRequest);
}

void LengthProtocol::Disconnected() {
    in_frame_ = false;
    head_.clear();
    host_.Disconnect();
    host_.SetGiveUp();
}

void LengthProtocol::Error() {
    Disconnected();
}

void LengthProtocol::DataIn(std::string_view chunk) {
    if (!BeginPictureBytes(host_)) return;
    auto& frame = host_.FrameStream();
    if (!in_frame_) {
        const std::size_t take = std::min(kHeadSize - head_.size(), chunk.size());
        head_.append(chunk.substr(0, take));
        chunk.remove_prefix(take);
        if (head_.size() < kHeadSize) {
            // BeginPictureBytes turned the watchdog off, so it must be rearmed before waiting for
            // the rest of the head.
            host_.EnableWatchdog(true);
            return;
        }
        // Head bytes 0x12 0x34 give 18 * 256 + 52 = 4660. The casts keep bytes of 0x80 and above
        // from turning negative where char is signed.
        reply_length_ = std::size_t{static_cast<std::uint8_t>(head_[0])} * 256 +
                        static_cast<std::uint8_t>(head_[1]);
        head_.clear();
        in_frame_ = true;
        frame.clear();
    }
    frame.insert(frame.end(), chunk.begin(), chunk.end());
    if (frame.size() >= reply_length_) {
        FrameDone();
        in_frame_ = false;
        if (host_.Terminated()) return;
        host_.Send(kLengthRequest);
    }
    host_.EnableWatchdog(true);
}

void LengthProtocol::FrameDone() {
    if (host_.Terminated()) return;
    // An empty reply asks for the next picture without showing anything.
    if (!host_.FrameStream().empty()) {
        try {
            host_.AnalyseJpegFrame();
        } catch (...) {
        }
        // This camera is paced after the analysis: the next request waits for the pacing.
        host_.PaceFrame();
    }
    host_.FrameStream().clear();
}

}  // namespace vdl::engine::rawtcp
