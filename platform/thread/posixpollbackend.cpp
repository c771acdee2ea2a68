#include "platform/thread/posixpollbackend.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/error.h"

namespace vdl::platform {

PosixPollBackend::PosixPollBackend() : wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (wake_fd_ < 0) throw VdlError("Säikeen herätystä ei voitu luoda");
}

PosixPollBackend::~PosixPollBackend() {
    if (wake_fd_ >= 0) close(wake_fd_);
}

void PosixPollBackend::Wait(std::span<WaitFd> fds, std::chrono::milliseconds timeout) {
    // Reused between passes: a camera thread pumps every few milliseconds for hours.
    thread_local std::vector<pollfd> polled;
    polled.resize(fds.size() + 1);
    polled[0] = pollfd{wake_fd_, POLLIN, 0};
    for (std::size_t i = 0; i < fds.size(); ++i) {
        fds[i].revents = 0;
        polled[i + 1] = pollfd{fds[i].fd, fds[i].events, 0};
    }
    const auto ms = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, INT_MAX);
    const int n = poll(polled.data(), polled.size(), static_cast<int>(ms));
    if (n <= 0) return;  // time-out, EINTR or a failed call: the loop's next pass decides
    if (polled[0].revents & POLLIN) {
        std::uint64_t count = 0;
        // Drains the counter; a concurrent Wake() after this read makes the next wait return.
        [[maybe_unused]] const auto got = read(wake_fd_, &count, sizeof count);
    }
    for (std::size_t i = 0; i < fds.size(); ++i) fds[i].revents = polled[i + 1].revents;
}

void PosixPollBackend::Wake() {
    const std::uint64_t one = 1;
    // EAGAIN only when the counter is at its maximum, and then the fd is readable anyway.
    [[maybe_unused]] const auto put = write(wake_fd_, &one, sizeof one);
}

}  // namespace vdl::platform
