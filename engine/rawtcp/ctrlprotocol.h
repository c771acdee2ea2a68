#pragma once
// The Didiv camera's protocol (type 4). When the connection opens the station logs in with a
// 27-byte "CTRL" message; the camera then asks about size ("V"), quality ("W") and more
// ("P", "X") in control messages the station answers, tells things ("S", "R") it does not
// answer, and with "[" starts its stream of pictures (CtrlStreamParser), which lasts until
// the connection ends.
//
// Control messages are read from the start of a chunk; the bytes after an answered message
// in the same chunk are not read, as the camera waits for the answer before it goes on. A
// message cut short by the network is completed from the next chunk (at most 14 bytes wait).
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/rawtcp/ctrlstreamparser.h"
#include "engine/rawtcp/protocolhost.h"

namespace vdl::engine::rawtcp {

class CtrlProtocol {
  public:
    // A picture shorter than its announced length by more than this is dropped.
    static constexpr std::uint32_t kShortPictureSlack = 1000;

    CtrlProtocol(ProtocolHost& host, std::string user, std::string password, std::int32_t size,
                 std::int32_t quality);

    // Back to control mode, for a new connection.
    void Start();
    // The client's events.
    void Connected(int code);
    void DataIn(std::string_view chunk);
    void Disconnected();
    void Error();

    bool InFrame() const { return in_frame_; }
    const CtrlStreamParser& Stream() const { return stream_; }

  private:
    void ControlData(std::string_view chunk);
    void FrameData(std::string_view chunk);
    bool DeliverPicture(std::vector<std::uint8_t>& picture, std::uint32_t announced);

    ProtocolHost& host_;
    const std::string login_;
    const std::uint8_t size_code_;
    const std::uint8_t quality_code_;
    bool in_frame_ = false;
    // The stream is started afresh the next time "[" arrives after a disconnect, never while
    // a chunk is being parsed (a disconnect can come from inside the parsing).
    bool stream_stale_ = false;
    std::string pending_;  // the start of a control message cut short
    CtrlStreamParser stream_;
};

}  // namespace vdl::engine::rawtcp
