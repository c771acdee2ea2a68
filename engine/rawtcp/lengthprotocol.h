#pragma once
// The Hawking camera's protocol (type 8): the station asks for a picture with "0110" and a
// line feed; the reply begins with a 4-byte head (the picture's length as a 16-bit big-endian
// number, then two unused bytes) followed by the JPEG bytes. When they are all in, the
// picture goes to the frame road and the next request leaves. The camera closing the
// connection, or any error, gives it up.
//
// The head may arrive in pieces; it is collected until whole. The length is at most 65,535,
// so nothing large is ever set aside for a reply.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/rawtcp/protocolhost.h"

namespace vdl::engine::rawtcp {

class LengthProtocol {
  public:
    static constexpr std::size_t kHeadSize = 4;

    explicit LengthProtocol(ProtocolHost& host) : host_(host) {}

    // Idle, for a new connection.
    void Start();
    // The client's events.
    void Connected(int code);
    void DataIn(std::string_view chunk);
    void Disconnected();
    void Error();

    bool InFrame() const { return in_frame_; }
    std::size_t ReplyLength() const { return reply_length_; }

  private:
    void FrameDone();

    ProtocolHost& host_;
    bool in_frame_ = false;
    std::string head_;  // the bytes of a reply head still incomplete
    std::size_t reply_length_ = 0;
};

}  // namespace vdl::engine::rawtcp
