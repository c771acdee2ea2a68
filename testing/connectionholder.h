#pragma once
// A peer that holds connections open on a listener to lock others out (connectionholder.py):
// from one loopback address, `count` connections, each silent for 3 s and then sending a byte
// every 3 s, opened again when the listener closes them: at their next tick, or at once (a
// peer that makes the listener close hundreds a second). It runs for the seconds given from
// its start; Finish waits for its report.
#include <chrono>
#include <string>

#include "testing/peerprocess.h"

namespace vdl::testing {

class ConnectionHolder {
  public:
    enum class Reopen { kNextTick, kAtOnce };
    ConnectionHolder(const std::string& source, const std::string& host, int port, int count,
                     std::chrono::seconds run, Reopen reopen = Reopen::kNextTick);
    bool Started() const { return process_.Started(); }
    // Waits for the run to end (blocking, on any one thread); false when no report came.
    bool Finish(std::chrono::seconds timeout);
    // From the report: every connection was opened at least once, and the totals.
    bool HeldAll() const { return held_all_; }
    int Opened() const { return opened_; }
    int ClosedByListener() const { return closed_; }
    const std::string& Output() const { return output_; }

  private:
    PeerProcess process_;
    std::string output_;
    bool held_all_ = false;
    int opened_ = -1;
    int closed_ = -1;
};

}  // namespace vdl::testing
