#pragma once
// The event-flag mailbox of synchronised playback: numbered flags 1..254, each with one message
// record. One side posts a record under a flag (the record is copied in, then the flag set); the
// other polls the flag and takes the record (copied out, then the flag cleared). Single thread:
// waiting means serving the caller's loop until the flag is set.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

#include "recordings/sync/tefnmsgrec.h"

namespace vdl::rec {

inline constexpr const char* kOutOfFlags = "Run out of event flags";

class tefnsystem {
  public:
    static constexpr int kFirstFlag = 1;
    static constexpr int kLastFlag = 254;

    // The lowest number not handed out yet, its signal cleared. Numbers are never given back;
    // after 254 it throws VdlError "Run out of event flags".
    int AllocFlag();
    // Flags outside 1..254 throw VdlError.
    void SetFlag(int n);
    void ClearFlag(int n);
    bool FlagIsSet(int n) const;
    void PostRecord(const tefnmsgrec& record, int n);
    tefnmsgrec TakeRecord(int n);

    enum class Wait { Set, GaveUp, TimedOut };
    // Runs pump until flag n is set, give_up() answers true, or the time passes.
    Wait WaitFlag(int n, const std::function<void()>& pump, std::chrono::milliseconds timeout,
                  const std::function<bool()>& give_up = {}) const;

  private:
    static std::size_t Slot(int n);

    std::array<bool, kLastFlag + 1> allocated_{};
    std::array<tefnmsgrec, kLastFlag + 1> records_{};
    std::array<std::uint8_t, kLastFlag + 1> signals_{};
};

}  // namespace vdl::rec
