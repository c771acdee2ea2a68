#pragma once
// Cuts bytes of a codec's stream into its access units as the demuxer's parser does. A
// demuxer whose read timed out inside a unit gives out the part it holds as a unit of its own
// and starts its parser afresh, so when the rest of that unit comes after all, the rest leads
// the next packet without a start of its own; the two packets joined and cut again are the
// units the camera sent.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/av/avhandles.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace vdl::engine::streams {

// The units in bytes, each with its key flag, the last one ending where the bytes end; empty
// when the codec has no parser.
std::vector<vdl::platform::av::PacketPtr> SplitUnits(AVCodecID codec,
                                                     std::span<const std::uint8_t> bytes);

}  // namespace vdl::engine::streams
