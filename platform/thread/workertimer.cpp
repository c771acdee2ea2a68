/*
 * Keeps one deadline, counted from the loop's clock; the loop fires the timer while it is
 * registered there, from constructor to destructor.
 */
#include "platform/thread/workertimer.h"

#include "platform/thread/workerloop.h"

namespace vdl::platform {

WorkerTimer::WorkerTimer(WorkerLoop& loop) : loop_(loop), id_(loop.AddTimer(this)) {
    Restart();
}

WorkerTimer::~WorkerTimer() {
    loop_.RemoveTimer(id_);
}

// Shortening 1,000 ms to 200 makes it due 200 ms from now.
void WorkerTimer::SetInterval(unsigned ms) {
    if (ms == interval_) return;
    interval_ = ms;
    Restart();
}

void WorkerTimer::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    Restart();
}

void WorkerTimer::Restart() {
    deadline_ = loop_.Now() + std::chrono::milliseconds(interval_);
}

}  // namespace vdl::platform
