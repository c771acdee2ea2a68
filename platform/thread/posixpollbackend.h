#pragma once
// The default wait of a worker loop: poll(2) over the loop's descriptors plus an eventfd that
// Wake() writes. The eventfd stays readable until the next wait drains it, so a wake-up that
// comes before the wait is kept rather than lost.
#include "platform/thread/pollbackend.h"

namespace vdl::platform {

class PosixPollBackend final : public PollBackend {
  public:
    // Throws VdlError when the kernel gives no eventfd (out of descriptors).
    PosixPollBackend();
    ~PosixPollBackend() override;
    PosixPollBackend(const PosixPollBackend&) = delete;
    PosixPollBackend& operator=(const PosixPollBackend&) = delete;

    void Wait(std::span<WaitFd> fds, std::chrono::milliseconds timeout) override;
    void Wake() override;

  private:
    int wake_fd_ = -1;
};

}  // namespace vdl::platform
