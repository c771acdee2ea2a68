/*
 * Runs the conversation with the camera as a machine of two states. DataIn gives chunks to
 * ControlData until a "[" message sets in_frame_, and from then on to FrameData, which feeds the
 * stream parser. The parser calls back into DeliverPicture with a completed picture, which passes
 * through the host's frame stream to be analysed. Disconnected and Error return to control mode
 * but only mark the parser stale; the next "[" resets it.
 */
#include "engine/rawtcp/ctrlprotocol.h"

#include <algorithm>
#include <utility>

#include "engine/rawtcp/protocolsteps.h"
#include "engine/rawtcp/rawmessages.h"

namespace vdl::engine::rawtcp {

namespace {

// How many bytes the messages that carry data after them take.
constexpr std::size_t kStartMessageSize = 8;     // "[": the stream follows
constexpr std::size_t kNoticeRMessageSize = 14;  // "R": read on after it
constexpr std::size_t kCodeOffset = 4;

}  // namespace

CtrlProtocol::CtrlProtocol(ProtocolHost& host, std::string user, std::string password,
                           std::int32_t size, std::int32_t quality)
    : host_(host),
      login_(CtrlLogin(user, password)),
      size_code_(CtrlSizeCode(size)),
      quality_code_(CtrlQualityCode(quality)) {}

void CtrlProtocol::Start() {
    in_frame_ = false;
    stream_stale_ = false;
    pending_.clear();
    stream_.Reset();
}

void CtrlProtocol::Connected(int code) {
    SendOnConnect(host_, code, login_);
}

void CtrlProtocol::Disconnected() {
    in_frame_ = false;
    stream_stale_ = true;
    pending_.clear();
}

void CtrlProtocol::Error() {
    host_.Disconnect();
    host_.SetGiveUp();
    in_frame_ = false;
    stream_stale_ = true;
}

void CtrlProtocol::DataIn(std::string_view chunk) {
    if (in_frame_) {
        FrameData(chunk);
        return;
    }
    host_.MarkAlive();
    ControlData(chunk);
}

void CtrlProtocol::ControlData(std::string_view chunk) {
    // data may point into joined, so joined must live as long as the loop. pending_ is emptied at
    // once because a message that is still too short is stored there again.
    std::string joined;
    std::string_view data = chunk;
    if (!pending_.empty()) {
        joined = std::move(pending_);
        pending_.clear();
        joined.append(chunk);
        data = joined;
    }
    for (;;) {
        const std::size_t magic = std::min(data.size(), kCtrlMagic.size());
        // Compares only the bytes that are there: "CT" passes and waits in pending_, while "CX" is
        // discarded with the rest of the data, and the connection stays open.
        if (data.substr(0, magic) != kCtrlMagic.substr(0, magic)) return;  // not a message
        if (data.size() <= kCodeOffset) {
            pending_.assign(data);
            return;
        }
        switch (data[kCodeOffset]) {
            case 'P':
                host_.Send(CtrlAnswer('1', 'V'));
                return;
            case 'V':
                host_.Send(CtrlAnswer(0x10, size_code_));
                return;
            case 'W':
                host_.Send(CtrlAnswer(0x11, quality_code_));
                return;
            case 'X':
                host_.Send(CtrlAnswer(0x14, 0x01));
                return;
            case 'S':
                return;
            case '[': {
                if (data.size() < kStartMessageSize) {
                    pending_.assign(data);
                    return;
                }
                in_frame_ = true;
                if (stream_stale_) {
                    stream_.Reset();
                    stream_stale_ = false;
                }
                const std::string rest(data.substr(kStartMessageSize));
                if (!rest.empty()) FrameData(rest);
                return;
            }
            case 'R':
                if (data.size() < kNoticeRMessageSize) {
                    pending_.assign(data);
                    return;
                }
                // Of 20 bytes, 6 remain and are read as the next message; exactly 14 leave nothing
                // to read.
                data.remove_prefix(kNoticeRMessageSize);
                if (data.empty()) return;
                continue;
            default:
                host_.Disconnect();
                host_.SetGiveUp();
                return;
        }
    }
}

// Swaps buffers instead of copying, so the parser gets back whatever the frame stream held.
// Termination is checked after the pacing, and the false return makes Feed drop the rest of the
// chunk.
bool CtrlProtocol::DeliverPicture(std::vector<std::uint8_t>& picture, std::uint32_t announced) {
    auto& frame = host_.FrameStream();
    frame.swap(picture);
    host_.PaceFrame();
    if (host_.Terminated()) {
        frame.clear();
        return false;
    }
    // A picture much shorter than its header said was cut short; it is not shown.
    if (std::uint64_t{frame.size()} + kShortPictureSlack >= announced) {
        // With 50000 announced, 49000 bytes are enough to get here and 48999 are not; an announced
        // length of 0 lets any picture through. The sum is 64 bits wide so that it cannot wrap. An
        // exception from the analysis costs only this picture, and parsing goes on.
        try {
            host_.AnalyseJpegFrame();
        } catch (...) {
        }
    }
    host_.FrameStream().clear();
    return true;
}

void CtrlProtocol::FrameData(std::string_view chunk) {
    if (!BeginPictureBytes(host_)) return;
    const auto result = stream_.Feed(chunk, [this](std::vector<std::uint8_t>& p, std::uint32_t n) {
        return DeliverPicture(p, n);
    });
    // The sink stops only when the host is terminated, so the watchdog is not enabled again on
    // this path.
    if (result == CtrlStreamParser::FeedResult::kStopped) return;
    if (result == CtrlStreamParser::FeedResult::kOverflow) {
        host_.FrameStream().clear();
        host_.Disconnect();
    }
    host_.EnableWatchdog(true);
}

}  // namespace vdl::engine::rawtcp
