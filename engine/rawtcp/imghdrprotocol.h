#pragma once
// The Lumivex web view's protocol (type 2): the camera greets with "0121" alone in a chunk,
// the station logs in with 48 bytes, the camera accepts with "0301" alone in a chunk, and the
// station then asks for one picture at a time with "0110". Each picture comes as a 32-byte
// header ("IMG_HDR", 17 unused bytes, the picture's length as 8 decimal digits) followed by
// the JPEG bytes.
//
// The header may arrive in pieces: it is collected until whole, and a header alone in its
// chunk is followed by the picture in the next ones. A header that does not begin with
// "IMG_HDR", a length that is not decimal digits, or one larger than any picture the station
// takes, closes the connection and gives it up.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/rawtcp/protocolhost.h"

namespace vdl::engine::rawtcp {

class ImgHdrProtocol {
  public:
    static constexpr std::size_t kHeaderSize = 32;
    static constexpr std::string_view kHeaderMagic = "IMG_HDR";
    static constexpr std::size_t kLengthOffset = 24;
    static constexpr std::size_t kLengthWidth = 8;

    enum class State { kGreeting = 1, kLoginAnswer = 2, kPictures = 3 };

    // user and password are the bytes to send.
    ImgHdrProtocol(ProtocolHost& host, std::string user, std::string password);

    // Back to the first state, for a new connection.
    void Start();
    // The client's data-in event.
    void DataIn(std::string_view chunk);
    // The client's error event: the connection is given up.
    void Error();

    State CurrentState() const { return state_; }
    std::size_t PayloadLength() const { return payload_length_; }

    // The header's length field: optional leading spaces, then decimal digits to its end.
    static std::optional<std::size_t> ParseLength(std::string_view field);

  private:
    // Collects picture bytes; true when a picture was completed.
    bool FrameData(std::string_view chunk);
    void BadHeader();

    ProtocolHost& host_;
    const std::string login_;
    State state_ = State::kGreeting;
    std::string header_;  // the bytes of a header still incomplete
    bool in_picture_ = false;
    std::size_t payload_length_ = 0;
};

}  // namespace vdl::engine::rawtcp
