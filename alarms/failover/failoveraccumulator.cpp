/*
 * Gathers the reads of one connection until they make exactly one message, or gives up for good on
 * overflow.
 */
#include "alarms/failover/failoveraccumulator.h"

#include <cstring>

namespace vdl::alarms {

std::optional<tfailoverrec> FailoverAccumulator::Add(std::span<const std::uint8_t> data) {
    if (overflowed_ || data.empty()) return std::nullopt;
    // size_ never passes the record size, so the subtraction cannot wrap: with 60 of 88 held, 29
    // more overflow.
    if (data.size() > kFailoverRecSize - size_) {
        overflowed_ = true;
        return std::nullopt;
    }
    std::memcpy(buffer_.data() + size_, data.data(), data.size());
    size_ += data.size();
    if (size_ != kFailoverRecSize) return std::nullopt;
    return tfailoverrec::FromBytes(buffer_);
}

}  // namespace vdl::alarms
