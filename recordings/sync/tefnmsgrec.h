#pragma once
// The record carried under a mailbox flag between the player and a slave player. It never
// leaves the process: a plain value.
#include <cstdint>

namespace vdl::rec {

// Commands of a request.
inline constexpr std::uint8_t kSeekToTime = 1;
inline constexpr std::uint8_t kShowNextFrame = 2;
inline constexpr std::uint8_t kCloseSlave = 3;
// Status of a reply: done; no recording for the time or no further frame; frame not found; the
// file ended before a frame later than the time.
inline constexpr std::uint8_t kStatusDone = 1;
inline constexpr std::uint8_t kStatusNoFile = 4;
inline constexpr std::uint8_t kStatusNotFound = 6;
inline constexpr std::uint8_t kStatusFileEnded = 8;

struct tefnmsgrec {
    std::uint8_t command = 0;
    double request_time = 0;  // command 1: the time to seek to
    double reply_time = 0;    // the slave's next frame waiting to be shown; 0: none
    std::uint8_t status = 0;
    // The request's number, carried back in its reply, so a late reply is never taken for the
    // answer to a later request.
    std::uint32_t serial = 0;
};

}  // namespace vdl::rec
