/*
 * Gives the display texts of connection types and click styles, and the ports proposed for some
 * connection types. The numbers are zero-based and are used directly as array indexes once their
 * range is checked.
 */
#include "engine/camera/connectiontypes.h"

namespace vdl::engine {

namespace {

// A text's place is its type number, and ProposedPorts switches on the same numbers: a line
// inserted in the middle would shift every later type away from its text and ports. New types
// belong at the end, with the count raised to match.
constexpr std::array<std::string_view, kConnectionTypeCount> kConnectionTypeTexts = {
    "Työnnä (normaali stream)",
    "Vedä (pidä päällä GETeillä)",
    "Lumivex / Web-näkymä",
    "ZOR tarkkailija",
    "Didiv",
    "ZOR tarkkailija XT",
    "Vivotek/Dlink MPEG4 Type 1",
    "Vivotek MPEG4 Vitamin",
    "Hawking IP",
    "Video for Windows laite",
    "Vivotek 7000 series",
    "ACTI MPEG4",
    "Push with POST",
    "ASF MPEG4",
    "Pelco JPEG",
    "Sanyo JPEG",
    "Panasonic New WV (502)",
    "Panasonic WV 472 type",
    "Vivotek 7k dual stream",
    "Canon VB60 style (not supported)",
    "Vivotek 8xxx Multi Stream",
    "Sanyo H.264",
    "http generic h264",
    "rtsp generic h264",
    "http generic mpeg4",
    "rtsp generic mpeg4",
    "ff http generic h/mpeg",
    "rtsp h264 with libx264",
};

constexpr std::array<std::string_view, kClickStyleCount> kClickStyleTexts = {
    "Ei valittuna",    "Panasonic HCM Series", "Vivotek Compatible",
    "Axis Compatible", "Panasonic WV",         "Canon",
};

}  // namespace

std::string_view ConnectionTypeText(int type) {
    // An unknown number gives an empty view; the others point at literals, so the result stays
    // valid for the whole run.
    if (type < 0 || type >= kConnectionTypeCount) return {};
    return kConnectionTypeTexts[static_cast<std::size_t>(type)];
}

std::string_view ClickStyleText(int style) {
    if (style < 0 || style >= kClickStyleCount) return {};
    return kClickStyleTexts[static_cast<std::size_t>(style)];
}

// No value means there is nothing to propose, which also covers numbers out of range. Type 11
// alone gets a nonzero second port, 6001 beside 6002.
std::optional<PortProposal> ProposedPorts(int connection_type) {
    switch (connection_type) {
        case 2:
            return PortProposal{8080, 0};
        case 3:
            return PortProposal{1600, 0};
        case 4:
            return PortProposal{7777, 0};
        case 8:
            return PortProposal{4321, 0};
        case 11:
            return PortProposal{6002, 6001};
        default:
            return std::nullopt;
    }
}

}  // namespace vdl::engine
