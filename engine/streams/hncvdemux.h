#pragma once
// Cuts the video out of a Sanyo camera's "HNCV" stream. A record is a 100-byte header
//   bytes 0-3 "HNCV", byte 5 the payload's offset from the record start,
//   bytes 93-95 the payload's length, 24-bit big-endian
// followed by its payload; the payloads joined are the camera's elementary video stream.
//
// The stream is outside data. A record always takes at least its header, so a header with a
// zero offset and length still moves on; a record that could never fit the input buffer is
// taken as a false "HNCV" and skipped; bytes that hold no "HNCV" are dropped (but the last
// three, which may begin one).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vdl::engine::streams {

inline constexpr std::size_t kHncvHeader = 100;
// The demultiplexer waits for more bytes while the input holds this many or fewer.
inline constexpr std::size_t kHncvMinInput = 125;

// Moves every whole record's payload from the front of input to the end of es. Records longer
// than max_record are skipped. Returns the number of payload bytes appended.
std::size_t DemuxHncv(std::vector<std::uint8_t>& input, std::vector<std::uint8_t>& es,
                      std::size_t max_record);

}  // namespace vdl::engine::streams
