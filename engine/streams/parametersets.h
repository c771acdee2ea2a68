#pragma once
// Cameras that send their H.264 parameter sets (or MPEG-4 VOL header) only out of band (in the
// RTSP session description) deliver key frames that cannot be decoded on their own. A
// recording is read back from its key frames with nothing else to go on, so a key frame is
// written with the stream's setup in front of it when it does not carry one itself.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/streams/streamdecoder.h"

namespace vdl::engine::streams {

// The stream's setup as Annex B bytes (start codes in front of each unit): the extradata as it
// is when it is Annex B already, converted from an "avcC" record, or empty when there is none
// or it does not parse.
std::vector<std::uint8_t> AnnexBSetup(const VideoStream& stream);

// True when the key frame carries its own setup (an H.264 sequence parameter set, an MPEG-4
// VOL or VOS header), or when nothing can be put in front of it (another codec, a packet
// that is not Annex B).
bool CarriesSetup(const VideoStream& stream, std::span<const std::uint8_t> packet);

// The bytes to record for a key packet: setup + packet when the packet lacks the setup,
// otherwise empty (record the packet as it is).
std::vector<std::uint8_t> SetupPrefix(const VideoStream& stream,
                                      std::span<const std::uint8_t> packet);

}  // namespace vdl::engine::streams
