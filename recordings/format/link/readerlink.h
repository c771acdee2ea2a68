#pragma once
// The reader link between the station and the reader program vdlmread: the numbered commands,
// the status and local result codes, and the framing of both directions.
//
//   request (station -> reader): int32 code, payload; sent as one block, no length field
//   reply   (reader -> station): int32 N = payload length + 4, int32 status, payload
//   keep-alive: "PING" alone, echoed by the reader; greeting: "OK" on the station's OK port
//
// All integers are little-endian. A status is success when it is odd.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vdl::rec {

inline constexpr std::int32_t csfirstport = 8001;
inline constexpr std::int32_t cslastport = 8050;
// The shared memory both programs map: a decoded frame lies at offset 0 as a BMP file image.
inline constexpr std::size_t csmapsize = 0x1000000;

inline constexpr std::int32_t cscmd_create = 2201;
inline constexpr std::int32_t cscmd_setpercent = 2202;
inline constexpr std::int32_t cscmd_getpercent = 2203;
inline constexpr std::int32_t cscmd_getsize = 2204;
inline constexpr std::int32_t cscmd_getpos = 2205;
inline constexpr std::int32_t cscmd_nextjpeg = 2206;
inline constexpr std::int32_t cscmd_nexttimestamp = 2207;
inline constexpr std::int32_t cscmd_seeknext = 2208;
inline constexpr std::int32_t cscmd_seekprev = 2209;
inline constexpr std::int32_t cscmd_seekbof = 2210;
inline constexpr std::int32_t cscmd_seekeof = 2211;
inline constexpr std::int32_t cscmd_nextbitmap = 2214;
inline constexpr std::int32_t cscmd_terminate = 9999;

inline constexpr std::int32_t csres_ok = 2401;
inline constexpr std::int32_t csres_nofile = 2050;
inline constexpr std::int32_t csres_openfailed = 2052;
inline constexpr std::int32_t csres_timeout = 2406;
inline constexpr std::int32_t csres_linkdown = 2408;
inline constexpr std::int32_t csres_helpererror = 2410;
// Local result of a request made while another request of the same link is still waiting for
// its reply (from inside the pump callback): refused, the link stays up.
inline constexpr std::int32_t csres_busy = 2412;

inline constexpr bool IsSuccess(std::int32_t status) {
    return (status & 1) != 0;
}

inline constexpr std::string_view kPing = "PING";
inline constexpr std::string_view kGreeting = "OK";
// The terminate command may also come as these four characters.
inline constexpr std::string_view kTerminateText = "9999";

// The longest reply payload a reader may send; frames travel through the shared memory, so
// replies are a few bytes long and anything beyond this is a broken peer.
inline constexpr std::size_t kMaxReplyPayload = 64 * 1024;
// The longest request: a command code and a file name.
inline constexpr std::size_t kMaxRequest = 64 * 1024;

void PutInt32(std::vector<std::uint8_t>& out, std::int32_t v);
void PutInt64(std::vector<std::uint8_t>& out, std::int64_t v);
void PutDouble(std::vector<std::uint8_t>& out, double v);
// Reads at offset; the caller has checked that the bytes are there.
std::int32_t GetInt32(std::span<const std::uint8_t> in, std::size_t offset = 0);
std::int64_t GetInt64(std::span<const std::uint8_t> in, std::size_t offset = 0);
double GetDouble(std::span<const std::uint8_t> in, std::size_t offset = 0);

std::vector<std::uint8_t> EncodeRequest(std::int32_t code, std::span<const std::uint8_t> payload);
std::vector<std::uint8_t> EncodeReply(std::int32_t status, std::span<const std::uint8_t> payload);

inline std::span<const std::uint8_t> AsBytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace vdl::rec
