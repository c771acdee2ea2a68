#pragma once
// The texts of a model's connection type and click-to-centre style as the model editor lists
// them (the index is the stored value), and the ports the camera editor proposes for the
// connection types that talk on a port of their own.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vdl::engine {

inline constexpr int kConnectionTypeCount = 28;
inline constexpr int kClickStyleCount = 6;

// The maker library's own driver paces itself and waits inside the library: its thread does
// not park for the kick, and neither the resume sweep nor a stop wakes it.
inline constexpr std::int32_t kSelfPacedConnectionType = 3;

// Item texts 0..27 of the connection-type list. An unknown value gives an empty text.
std::string_view ConnectionTypeText(int type);
// Item texts 0..5 of the click-to-centre list ("Ei valittuna" for 0). Unknown: empty.
std::string_view ClickStyleText(int style);

struct PortProposal {
    std::int32_t video_port = 0;
    std::uint16_t control_port = 0;  // 0: the type has no control port to propose
};

// The video port (and for ACTi the control port) proposed when a camera's video port is
// empty or 0: 2 8080, 3 1600, 4 7777, 8 4321, 11 6002 with control port 6001. Other types
// propose nothing.
std::optional<PortProposal> ProposedPorts(int connection_type);

}  // namespace vdl::engine
