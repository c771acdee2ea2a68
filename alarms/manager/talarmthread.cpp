#include "alarms/manager/talarmthread.h"

namespace vdl::alarms {

talarmthread::talarmthread(AlarmAction action, AlarmActionHost& host, AlarmJob job)
    : action_(action), host_(host), job_(std::move(job)) {
    SetPriority(vdl::platform::ThreadPriority::kLower);
}

talarmthread::~talarmthread() {
    Terminate();
    WaitFor();
}

bool talarmthread::Pause(std::chrono::milliseconds ms) {
    return WaitPumping(ms);
}

void talarmthread::Execute() {
    try {
        action_(*this);
    } catch (...) {
        // An action reports nothing to the operator; its own logs say what went wrong.
    }
}

}  // namespace vdl::alarms
