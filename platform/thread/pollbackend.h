#pragma once
// How a worker loop waits. One pass of a worker thread's loop waits for whichever comes first:
// the nearest timer deadline, readiness of one of its extra descriptors, or a wake-up from
// another thread. The waiting itself sits behind this small interface so the HTTP client can
// swap the plain poll(2) for curl_multi_poll: that call takes the same extra descriptors
// (curl_waitfd has the fields of WaitFd) next to curl's own transfers, and curl_multi_wakeup
// plays the part of Wake(). The default is CurlPollBackend (platform/net); PosixPollBackend
// (poll(2) plus an eventfd) serves loops that never run HTTP.
#include <chrono>
#include <span>

namespace vdl::platform {

// One descriptor to wait on: poll(2) event bits in, the bits that happened out.
struct WaitFd {
    int fd = -1;
    short events = 0;
    short revents = 0;
};

class PollBackend {
  public:
    virtual ~PollBackend() = default;

    // Blocks until a descriptor of fds is ready, a Wake() arrives or the timeout passes, and
    // fills in every revents. A zero timeout only looks. Called only on the loop's own thread;
    // an interrupted or failed wait simply returns (the loop runs its next pass).
    virtual void Wait(std::span<WaitFd> fds, std::chrono::milliseconds timeout) = 0;

    // Any thread: ends the Wait running now, or the next one when none runs, so a wake-up sent
    // just before the loop starts waiting is never lost.
    virtual void Wake() = 0;
};

}  // namespace vdl::platform
