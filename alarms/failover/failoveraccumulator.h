#pragma once
// Collects one failover message from a TCP stream. TCP may split the 88 bytes over several
// reads, so both sides gather them: the message counts once exactly 88 bytes have arrived.
// A connection that sends more than 88 bytes, in one write or several, has sent no message:
// everything it sends from then on is ignored.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "alarms/failover/tfailoverrec.h"

namespace vdl::alarms {

class FailoverAccumulator {
  public:
    // The bytes of one read. Returns the message when they complete exactly 88 bytes.
    std::optional<tfailoverrec> Add(std::span<const std::uint8_t> data);
    // More than 88 bytes have arrived: the connection carries no message.
    bool Overflowed() const { return overflowed_; }
    std::size_t Size() const { return size_; }

  private:
    std::array<std::uint8_t, kFailoverRecSize> buffer_{};
    std::size_t size_ = 0;
    bool overflowed_ = false;
};

}  // namespace vdl::alarms
