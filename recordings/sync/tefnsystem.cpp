/*
 * Keeps records and signals in arrays indexed by flag number, each index checked by Slot first.
 * PostRecord and TakeRecord move a record together with its signal, and WaitFlag polls the signal
 * while pump lets the other side run. A second post before a take overwrites the first record.
 */
#include "recordings/sync/tefnsystem.h"

#include <string>

#include "platform/error.h"

namespace vdl::rec {

std::size_t tefnsystem::Slot(int n) {
    if (n < kFirstFlag || n > kLastFlag)
        throw platform::VdlError("Event flag out of range: " + std::to_string(n));
    return static_cast<std::size_t>(n);
}

int tefnsystem::AllocFlag() {
    for (int n = kFirstFlag; n <= kLastFlag; ++n) {
        if (allocated_[Slot(n)]) continue;
        allocated_[Slot(n)] = true;
        signals_[Slot(n)] = 0;
        return n;
    }
    throw platform::VdlError(kOutOfFlags);
}

void tefnsystem::SetFlag(int n) {
    signals_[Slot(n)] = 1;
}

void tefnsystem::ClearFlag(int n) {
    signals_[Slot(n)] = 0;
}

bool tefnsystem::FlagIsSet(int n) const {
    return signals_[Slot(n)] != 0;
}

void tefnsystem::PostRecord(const tefnmsgrec& record, int n) {
    records_[Slot(n)] = record;
    SetFlag(n);
}

tefnmsgrec tefnsystem::TakeRecord(int n) {
    const tefnmsgrec r = records_[Slot(n)];
    ClearFlag(n);
    return r;
}

tefnsystem::Wait tefnsystem::WaitFlag(int n, const std::function<void()>& pump,
                                      std::chrono::milliseconds timeout,
                                      const std::function<bool()>& give_up) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The flag is tested before the clock, so a zero timeout still finds a reply already
        // posted. Pump runs between the tests, and a slow one can overrun the deadline.
        if (FlagIsSet(n)) return Wait::Set;
        if (give_up && give_up()) return Wait::GaveUp;
        if (std::chrono::steady_clock::now() >= deadline) return Wait::TimedOut;
        if (pump) pump();
    }
}

}  // namespace vdl::rec
