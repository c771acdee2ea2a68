#pragma once
// The failover message, 88 bytes, one layout for request and reply (little-endian):
//   +0 int32 kind (110908 request, 251295 reply), +4 text[40] requester name,
//   +45 text[40] replier name, +86 byte requester role, +87 byte replier role.
// Names are kept as raw bytes: the two stations compare them byte by byte.
//
// In a request, bytes 45..85 and 87 are the replier's to fill. This station's requests carry
// its tie-break number there, at +78 (uint64, the last 8 bytes of the replier name's room);
// a partner that leaves those bytes empty sends 0, which is no number. A replier reads it
// before it writes its own name over the field.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/record.h"

namespace vdl::alarms {

inline constexpr std::int32_t kFailoverRequestKind = 110908;
inline constexpr std::int32_t kFailoverReplyKind = 251295;
inline constexpr std::size_t kFailoverNameCap = 40;
inline constexpr std::size_t kFailoverRecSize = 88;
inline constexpr std::size_t kFailoverTieBreakOffset = 78;

struct tfailoverrec : vdl::platform::Record<kFailoverRecSize> {
    std::int32_t Kind() const { return I32(0); }
    void SetKind(std::int32_t v) { SetI32(0, v); }
    std::string RequesterName() const { return RawText(4, kFailoverNameCap); }
    void SetRequesterName(std::string_view raw) { SetRawText(4, kFailoverNameCap, raw); }
    std::string ReplierName() const { return RawText(45, kFailoverNameCap); }
    void SetReplierName(std::string_view raw) { SetRawText(45, kFailoverNameCap, raw); }
    std::uint8_t RequesterRole() const { return U8(86); }
    void SetRequesterRole(std::uint8_t v) { SetU8(86, v); }
    std::uint8_t ReplierRole() const { return U8(87); }
    void SetReplierRole(std::uint8_t v) { SetU8(87, v); }
    // A request's tie-break number; 0 when the asker sent none.
    std::uint64_t TieBreak() const { return Get<std::uint64_t>(kFailoverTieBreakOffset); }
    void SetTieBreak(std::uint64_t v) { Put(kFailoverTieBreakOffset, v); }

    // The message of exactly 88 bytes; anything else is not one.
    static std::optional<tfailoverrec> FromBytes(std::span<const std::uint8_t> data);
};

}  // namespace vdl::alarms
