#pragma once
// The kick of the parked camera threads. A camera thread parks after every frame; once parked
// it posts a kick request, and the main loop, when it gets to the request, resumes every
// parked camera thread. Requests coalesce: while one is pending, threads that park only mark
// themselves parked, and the one request serves them all. A quiet station (no frames) posts
// nothing and wakes nobody.
//
// The supervision connects the poster (a queued call into the main loop) and enables the kick
// once start-up has reached it; the close disables it. A thread that parks while the kick is
// off stays parked until enabling posts a request of its own.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vdl::engine {

class KickRequest {
  public:
    using Poster = std::function<void()>;

    // Any thread, once parked. Posts a request unless one is pending or the kick is off.
    void Post();

    // Main thread. Where a request goes: the poster must only queue work for the main loop
    // (it runs on the parking thread); empty disconnects, and returns once no camera thread
    // is inside the old poster any more.
    void Connect(Poster poster);
    // Main thread. Enabling posts a request, for the threads that parked while it was off.
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_.load(); }

    // Main thread, as a request is served and before the threads are resumed: the next thread
    // that parks posts again.
    void Served() { pending_.store(false); }

    // Requests posted so far (coalesced ones do not count): the hook that shows a quiet
    // station posts none.
    std::uint64_t Posted() const { return posted_.load(); }

  private:
    std::atomic<bool> enabled_{false};
    std::atomic<bool> pending_{false};
    std::atomic<std::uint64_t> posted_{0};
    std::mutex mu_;  // guards poster_
    Poster poster_;
};

}  // namespace vdl::engine
