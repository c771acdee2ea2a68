#include "platform/thread/workerloop.h"

#include <algorithm>

#include "platform/net/curlpollbackend.h"
#include "platform/thread/workertimer.h"

namespace vdl::platform {

using std::chrono::milliseconds;

WorkerLoop::WorkerLoop(Clock& clock, std::unique_ptr<PollBackend> backend)
    : clock_(clock), backend_(backend ? std::move(backend) : std::make_unique<CurlPollBackend>()) {}

WorkerLoop::~WorkerLoop() = default;

void WorkerLoop::Wake() {
    backend_->Wake();
}

WorkerLoop::DescriptorId WorkerLoop::AddDescriptor(int fd, short events, ReadyHandler on_ready) {
    const DescriptorId id = next_id_++;
    watches_.push_back(Watch{id, fd, events, std::make_shared<ReadyHandler>(std::move(on_ready))});
    return id;
}

void WorkerLoop::SetDescriptorEvents(DescriptorId id, short events) {
    if (Watch* w = FindWatch(id)) w->events = events;
}

void WorkerLoop::RemoveDescriptor(DescriptorId id) {
    std::erase_if(watches_, [id](const Watch& w) { return w.id == id; });
}

WorkerLoop::Watch* WorkerLoop::FindWatch(DescriptorId id) {
    for (Watch& w : watches_)
        if (w.id == id) return &w;
    return nullptr;
}

std::uint64_t WorkerLoop::AddTimer(WorkerTimer* timer) {
    timers_.push_back(timer);
    return next_id_++;
}

void WorkerLoop::RemoveTimer(std::uint64_t id) {
    std::erase_if(timers_, [id](const WorkerTimer* t) { return t->id_ == id; });
}

WorkerTimer* WorkerLoop::FindTimer(std::uint64_t id) const {
    for (WorkerTimer* t : timers_)
        if (t->id_ == id) return t;
    return nullptr;
}

milliseconds WorkerLoop::TimeToNearestTimer(milliseconds cap) const {
    const auto now = Now();
    for (const WorkerTimer* t : timers_) {
        if (!t->Armed()) continue;
        if (t->deadline_ <= now) return milliseconds::zero();
        // Rounded up: waking before the deadline would only spin through an empty pass.
        cap = std::min(cap, std::chrono::ceil<milliseconds>(t->deadline_ - now));
    }
    return cap;
}

void WorkerLoop::PumpMessages(milliseconds max_wait) {
    // Locals rather than members: a handler may pump again (a driver waiting inside a
    // transfer event), and the nested pass must not overwrite this pass's lists.
    std::vector<WaitFd> fds;
    std::vector<DescriptorId> ids;
    fds.reserve(watches_.size());
    ids.reserve(watches_.size());
    for (const Watch& w : watches_) {
        fds.push_back(WaitFd{w.fd, w.events, 0});
        ids.push_back(w.id);
    }
    const milliseconds wait = Stopped()
                                  ? milliseconds::zero()
                                  : TimeToNearestTimer(std::max(max_wait, milliseconds::zero()));
    backend_->Wait(fds, wait);
    RunReadyDescriptors(fds, ids);
    RunDueTimers();
}

void WorkerLoop::RunReadyDescriptors(const std::vector<WaitFd>& fds,
                                     const std::vector<DescriptorId>& ids) {
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        // An earlier handler of this pass may have removed this descriptor.
        const Watch* w = FindWatch(ids[i]);
        if (w == nullptr) continue;
        const std::shared_ptr<ReadyHandler> handler = w->on_ready;
        if (*handler) (*handler)(fds[i].revents);
    }
}

void WorkerLoop::RunDueTimers() {
    const auto now = Now();
    std::vector<std::uint64_t> due;
    for (const WorkerTimer* t : timers_)
        if (t->Armed() && t->deadline_ <= now) due.push_back(t->id_);
    for (const std::uint64_t id : due) {
        // An earlier callback may have destroyed, stopped or re-armed this timer.
        WorkerTimer* t = FindTimer(id);
        if (t == nullptr || !t->Armed() || t->deadline_ > now) continue;
        // One tick however late the pass is; the next one an interval from now.
        t->deadline_ = now + milliseconds(t->interval_);
        // A copy: the callback may destroy its own timer.
        const std::function<void()> on_timer = t->OnTimer;
        if (on_timer) on_timer();
    }
}

bool WorkerLoop::WaitPumping(milliseconds ms, const std::function<bool()>& also_stop,
                             milliseconds slice) {
    const auto until = Now() + ms;
    for (;;) {
        if (Stopped() || (also_stop && also_stop())) return false;
        const auto now = Now();
        if (now >= until) return true;
        PumpMessages(std::min(slice, std::chrono::ceil<milliseconds>(until - now)));
    }
}

}  // namespace vdl::platform
