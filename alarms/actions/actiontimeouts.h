#pragma once
// Time-outs of the remote alarm actions. A mail, HTTP or FTP server that hangs must not keep
// an action (and the busy flag that keeps the next alarm's action from starting) for ever:
// connecting gives up after 30 s and a whole action after 3 minutes. Tests shorten them.
#include <chrono>

namespace vdl::alarms {

struct ActionTimeouts {
    std::chrono::milliseconds connect{30000};
    std::chrono::milliseconds total{180000};
};

}  // namespace vdl::alarms
