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

WorkerLoop::DescriptorId WorkerLoop::AddDescriptor(int fd, short events, ReadyHandler on_ready,
                                                   HandlerGroup group) {
    const DescriptorId id = next_id_++;
    watches_.push_back(Watch{id, fd, events, group != 0 ? group : id,
                             std::make_shared<ReadyHandler>(std::move(on_ready))});
    return id;
}

void WorkerLoop::SetDescriptorEvents(DescriptorId id, short events) {
    Watch* w = FindWatch(id);
    if (w == nullptr || w->events == events) return;
    w->events = events;
    // What was seen answered the old events: look again with the new ones.
    if (w->queued) {
        w->queued = false;
        std::erase_if(queue_, [id](const Queued& q) { return q.id == id; });
    }
}

void WorkerLoop::RemoveDescriptor(DescriptorId id) {
    std::erase_if(watches_, [id](const Watch& w) { return w.id == id; });
    std::erase_if(queue_, [id](const Queued& q) { return q.id == id; });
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
        // A timer inside its own callback waits for it to return, however overdue.
        if (!t->Armed() || t->running_) continue;
        if (t->deadline_ <= now) return milliseconds::zero();
        // Rounded up: waking before the deadline would only spin through an empty pass.
        cap = std::min(cap, std::chrono::ceil<milliseconds>(t->deadline_ - now));
    }
    return cap;
}

void WorkerLoop::PumpMessages(milliseconds max_wait) {
    // Locals rather than members: a handler may pump again (a pacing wait inside a socket's
    // data), and the nested pass must not overwrite this pass's lists. A descriptor already
    // seen ready is not asked again: it stays ready until its handler reads it, and asking
    // would only end every wait at once while its handler is held.
    std::vector<WaitFd> fds;
    std::vector<DescriptorId> ids;
    fds.reserve(watches_.size());
    ids.reserve(watches_.size());
    for (const Watch& w : watches_) {
        if (w.queued) continue;
        fds.push_back(WaitFd{w.fd, w.events, 0});
        ids.push_back(w.id);
    }
    const milliseconds wait = Stopped() || AnyRunnable()
                                  ? milliseconds::zero()
                                  : TimeToNearestTimer(std::max(max_wait, milliseconds::zero()));
    backend_->Wait(fds, wait);
    const std::uint64_t pass = ++passes_;
    QueueReady(fds, ids, pass);
    RunQueued(pass);
    RunDueTimers();
}

void WorkerLoop::QueueReady(const std::vector<WaitFd>& fds, const std::vector<DescriptorId>& ids,
                            std::uint64_t pass) {
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        Watch* w = FindWatch(ids[i]);
        if (w == nullptr || w->queued) continue;
        w->queued = true;
        w->revents = fds[i].revents;
        queue_.push_back(Queued{pass, w->id});
    }
}

bool WorkerLoop::GroupRunning(HandlerGroup group) const {
    return std::find(running_groups_.begin(), running_groups_.end(), group) !=
           running_groups_.end();
}

bool WorkerLoop::AnyRunnable() const {
    for (const Queued& q : queue_) {
        for (const Watch& w : watches_)
            if (w.id == q.id && !GroupRunning(w.group)) return true;
    }
    return false;
}

void WorkerLoop::RunQueued(std::uint64_t seen_by) {
    // Readiness seen by a later pass (one nested in a handler of this pass) is that pass's to
    // serve, or the next one's: a pass ends after what it saw itself.
    for (;;) {
        Watch* next = nullptr;
        auto it = queue_.begin();
        for (; it != queue_.end() && it->seen <= seen_by; ++it) {
            Watch* w = FindWatch(it->id);
            if (w != nullptr && !GroupRunning(w->group)) {
                next = w;
                break;
            }
        }
        if (next == nullptr) return;
        queue_.erase(it);
        next->queued = false;
        const short revents = next->revents;
        const HandlerGroup group = next->group;
        const std::shared_ptr<ReadyHandler> handler = next->on_ready;
        running_groups_.push_back(group);
        struct Done {
            std::vector<HandlerGroup>& running;
            HandlerGroup group;
            ~Done() {
                const auto at = std::find(running.rbegin(), running.rend(), group);
                if (at != running.rend()) running.erase(std::next(at).base());
            }
        } done{running_groups_, group};
        if (*handler) (*handler)(revents);
    }
}

void WorkerLoop::RunDueTimers() {
    const auto now = Now();
    std::vector<std::uint64_t> due;
    for (const WorkerTimer* t : timers_)
        if (t->Armed() && !t->running_ && t->deadline_ <= now) due.push_back(t->id_);
    for (const std::uint64_t id : due) {
        // An earlier callback may have destroyed, stopped or re-armed this timer, or be this
        // timer's own callback waiting in a nested pass.
        WorkerTimer* t = FindTimer(id);
        if (t == nullptr || !t->Armed() || t->running_ || t->deadline_ > now) continue;
        // One tick however late the pass is; the next one an interval from now.
        t->deadline_ = now + milliseconds(t->interval_);
        // A copy: the callback may destroy its own timer.
        const std::function<void()> on_timer = t->OnTimer;
        t->running_ = true;
        struct Done {
            WorkerLoop& loop;
            std::uint64_t id;
            ~Done() {
                if (WorkerTimer* timer = loop.FindTimer(id)) timer->running_ = false;
            }
        } done{*this, id};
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
