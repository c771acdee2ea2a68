#pragma once
// The wait of a worker loop that also runs HTTP transfers. One curl multi handle per loop
// carries every transfer of the loop's HTTP clients; a wait is one curl_multi_poll over those
// transfers plus the loop's own descriptors (raw TCP sockets and the like), bounded by the
// nearest timer deadline, after which curl's transfers are moved on. Timers, sockets and HTTP
// requests of one thread thus share a single wait, so a camera thread's watchdog fires while
// it is blocked inside a request.
//
// curl reports only "in", "priority" and "out" for the extra descriptors; hang-ups and errors
// matter to the socket handlers, so the exact events are read afterwards with a poll(2) that
// does not wait.
#include <chrono>
#include <span>
#include <vector>

#include "platform/thread/pollbackend.h"

namespace vdl::platform {

// The owner of a transfer run by the backend. TransferDone is called from inside Wait, once,
// with the curl result code, after which the backend has already let the transfer go; it only
// records the outcome (no user code runs inside curl's machinery).
class CurlTransfer {
  public:
    virtual void TransferDone(int curl_code) = 0;

  protected:
    ~CurlTransfer() = default;
};

class CurlPollBackend final : public PollBackend {
  public:
    // Throws VdlError when curl cannot be set up.
    CurlPollBackend();
    ~CurlPollBackend() override;
    CurlPollBackend(const CurlPollBackend&) = delete;
    CurlPollBackend& operator=(const CurlPollBackend&) = delete;

    void Wait(std::span<WaitFd> fds, std::chrono::milliseconds timeout) override;
    void Wake() override;

    // Loop's thread only. easy is a CURL easy handle set up by the owner; it starts at the next
    // Wait. Throws VdlError when curl refuses it.
    void AddTransfer(void* easy, CurlTransfer* owner);
    // Ends a transfer that is still running (an interrupt); does nothing for one that is not.
    void RemoveTransfer(void* easy);
    bool Running(const void* easy) const;

  private:
    struct Entry {
        void* easy;
        CurlTransfer* owner;
    };
    void CollectDone();

    void* multi_ = nullptr;
    std::vector<Entry> transfers_;
};

// The loop's backend as a curl backend, or nullptr when the loop waits some other way.
class WorkerLoop;
CurlPollBackend* CurlBackendOf(WorkerLoop& loop);

}  // namespace vdl::platform
