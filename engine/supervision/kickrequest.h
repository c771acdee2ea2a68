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
//
// A start-all or stop-all holds the sweeps while it runs: a kick served meanwhile resumes
// nobody, and the release posts a request for the threads that parked during the hold.
//
// The pass: the main thread, as it serves a frame's hand-off while the sweeps are free, gives
// the frame's thread a pass (TakePass) that lets its next park return at once, as the kick
// would have resumed it. The pass holds only while nothing has held the sweeps or disabled
// the kick since it was taken (PassHolds, on the camera thread as it parks); otherwise the
// thread parks and waits for the kick.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vdl::engine {

class KickRequest {
  public:
    using Poster = std::function<void()>;
    // What TakePass gives when the sweeps are held: no pass.
    static constexpr std::uint64_t kNoPass = 0;

    // Any thread, once parked. Posts a request unless one is pending or the kick is off.
    void Post();

    // Main thread. Where a request goes: the poster must only queue work for the main loop
    // (it runs on the parking thread); empty disconnects, and returns once no camera thread
    // is inside the old poster any more.
    void Connect(Poster poster);
    // Main thread. Enabling posts a request, for the threads that parked while it was off;
    // disabling ends every pass given so far.
    void SetEnabled(bool on);
    bool Enabled() const { return enabled_.load(); }

    // Main thread: a start-all or stop-all holds the sweeps for as long as it runs (holds
    // nest) and ends every pass given so far; the last release posts a request.
    void Hold();
    void Release();
    // The kick is on and nothing holds the sweeps: a served request may resume the threads.
    bool SweepsFree() const { return enabled_.load() && holds_.load() == 0; }

    // Main thread, as a frame's hand-off is served: the pass for the frame's thread, or
    // kNoPass while the sweeps are not free.
    std::uint64_t TakePass() const { return SweepsFree() ? epoch_.load() : kNoPass; }
    // The camera thread, as it parks: whether its pass still lets it go on.
    bool PassHolds(std::uint64_t pass) const {
        return pass != kNoPass && pass == epoch_.load() && SweepsFree();
    }

    // Main thread, as a request is served and before the threads are resumed: the next thread
    // that parks posts again.
    void Served() { pending_.store(false); }

    // Requests posted so far (coalesced ones do not count): the hook that shows a quiet
    // station posts none.
    std::uint64_t Posted() const { return posted_.load(); }

  private:
    std::atomic<bool> enabled_{false};
    std::atomic<bool> pending_{false};
    std::atomic<int> holds_{0};
    // Moves on every hold and every disable: a pass taken before no longer matches.
    std::atomic<std::uint64_t> epoch_{1};
    std::atomic<std::uint64_t> posted_{0};
    std::mutex mu_;  // guards poster_
    Poster poster_;
};

}  // namespace vdl::engine
