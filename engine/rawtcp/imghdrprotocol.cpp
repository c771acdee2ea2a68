/*
 * Carries the camera's conversation across data events, each chunk being handled by the state that
 * earlier chunks left behind. Once the login is accepted, DataIn passes chunks to FrameData, which
 * gathers the header in header_ and then the picture in the host's frame stream. A finished
 * picture makes DataIn send the next request, so the camera is asked again only after the previous
 * picture was handled. Start must run before each new connection, because the state and a
 * half-read header outlive a chunk.
 */
#include "engine/rawtcp/imghdrprotocol.h"

#include <algorithm>
#include <utility>

#include "engine/http/pushframecutter.h"
#include "engine/rawtcp/rawmessages.h"

namespace vdl::engine::rawtcp {

ImgHdrProtocol::ImgHdrProtocol(ProtocolHost& host, std::string user, std::string password)
    : host_(host), login_(ImgHdrLogin(user, password)) {}

void ImgHdrProtocol::Start() {
    state_ = State::kGreeting;
    header_.clear();
    in_picture_ = false;
    payload_length_ = 0;
}

// Three spaces followed by "48211" give 48211. A blank field gives no value, and neither does a
// space after the first digit.
std::optional<std::size_t> ImgHdrProtocol::ParseLength(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    if (i == field.size()) return std::nullopt;
    std::size_t n = 0;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (c < '0' || c > '9') return std::nullopt;
        // At most eight digits: no overflow.
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return n;
}

void ImgHdrProtocol::DataIn(std::string_view chunk) {
    try {
        host_.MarkAlive();
        host_.SetConnectionLost(false);
        host_.SetStatusReceiving();
        switch (state_) {
            case State::kGreeting:
                // The camera greets with these four bytes alone; anything else is not ours.
                if (chunk == kImgHdrGreeting) {
                    host_.Send(login_);
                    state_ = State::kLoginAnswer;
                } else {
                    host_.Disconnect();
                    host_.ErrorPause();
                }
                break;
            case State::kLoginAnswer:
                if (chunk == kImgHdrLoginAccepted) {
                    host_.SetConnectionLost(false);
                    host_.Send(kImgHdrRequest);
                    host_.FrameStream().clear();
                    header_.clear();
                    in_picture_ = false;
                    state_ = State::kPictures;
                } else {
                    host_.Disconnect();
                    host_.ErrorPause();
                }
                break;
            case State::kPictures:
                if (FrameData(chunk)) host_.Send(kImgHdrRequest);
                break;
        }
    } catch (...) {
        // A failing frame road or client must not end the thread's loop.
    }
}

void ImgHdrProtocol::Error() {
    host_.Disconnect();
    host_.SetGiveUp();
}

void ImgHdrProtocol::BadHeader() {
    header_.clear();
    in_picture_ = false;
    host_.FrameStream().clear();
    host_.Disconnect();
    host_.SetGiveUp();
}

bool ImgHdrProtocol::FrameData(std::string_view chunk) {
    if (host_.Terminated()) return false;
    host_.MarkAlive();
    host_.EnableWatchdog(false);
    bool completed = false;
    auto& frame = host_.FrameStream();
    bool ok = true;
    if (!in_picture_) {
        // Takes only what the header still lacks: with 20 bytes held and a chunk of 100, 12 go to
        // the header and the other 88 remain as picture bytes.
        const std::size_t take = std::min(kHeaderSize - header_.size(), chunk.size());
        header_.append(chunk.substr(0, take));
        chunk.remove_prefix(take);
        // Compares just the bytes received so far, so "IMG" alone passes for now, while a wrong
        // first byte is rejected without waiting for all 32.
        const std::size_t known = std::min(header_.size(), kHeaderMagic.size());
        if (std::string_view(header_).substr(0, known) != kHeaderMagic.substr(0, known)) {
            ok = false;
        } else if (header_.size() == kHeaderSize) {
            const auto length =
                ParseLength(std::string_view(header_).substr(kLengthOffset, kLengthWidth));
            // A picture larger than the station ever keeps would only fill the memory.
            if (!length || *length > http::kMaxFrameBytes) {
                ok = false;
            } else {
                payload_length_ = *length;
                in_picture_ = true;
                header_.clear();
                frame.clear();
            }
        }
        if (!ok) BadHeader();
    }
    // Also entered in the call that completed the header, even with no bytes left in the chunk, so
    // a length of 0 finishes at once.
    if (ok && in_picture_) {
        frame.insert(frame.end(), chunk.begin(), chunk.end());
        if (frame.size() >= payload_length_) {
            // Cleared before the host calls below: if PaceFrame throws out to DataIn, the next
            // chunk is still read as a header.
            in_picture_ = false;
            // An empty picture (length 0) is answered with the next request but not shown.
            if (!frame.empty()) {
                host_.PaceFrame();
                // The thread may have been told to end during the pacing; false then keeps DataIn
                // from sending another request.
                if (host_.Terminated()) return false;
                try {
                    host_.AnalyseJpegFrame();
                } catch (...) {
                }
            }
            host_.FrameStream().clear();
            completed = true;
        }
    }
    if (!host_.Terminated()) host_.EnableWatchdog(true);
    return completed;
}

}  // namespace vdl::engine::rawtcp
