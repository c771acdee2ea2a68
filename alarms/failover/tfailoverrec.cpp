/*
 * Builds a record from received bytes, refusing any length other than the record's 88 bytes.
 */
#include "alarms/failover/tfailoverrec.h"

namespace vdl::alarms {

std::optional<tfailoverrec> tfailoverrec::FromBytes(std::span<const std::uint8_t> data) {
    if (data.size() != kFailoverRecSize) return std::nullopt;
    tfailoverrec rec;
    rec.Overlay(data);
    return rec;
}

}  // namespace vdl::alarms
