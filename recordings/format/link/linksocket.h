#pragma once
// Plain loopback TCP sockets for the reader link. Every descriptor is close-on-exec, so the
// reader program started by the station inherits none of the station's sockets; listeners set
// SO_REUSEADDR so that a port freed a moment ago can be bound again at once. Nothing listens
// beyond 127.0.0.1.
#include <cstdint>
#include <span>

#include <sys/types.h>

#include <utility>

namespace vdl::rec {

// A descriptor owned by one object and closed when it goes (sockets, the map file); it can be
// handed on by moving.
class SocketFd {
  public:
    SocketFd() = default;
    explicit SocketFd(int fd) : fd_(fd) {}
    SocketFd(SocketFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    SocketFd& operator=(SocketFd&& o) noexcept;
    SocketFd(const SocketFd&) = delete;
    SocketFd& operator=(const SocketFd&) = delete;
    ~SocketFd() { Reset(); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    void Reset();

  private:
    int fd_ = -1;
};

// Invalid on failure, errno telling why.
SocketFd ListenLoopback(std::int32_t port);
SocketFd ConnectLoopback(std::int32_t port);
// Waits up to timeout_ms for a connection; invalid on time-out or failure.
SocketFd AcceptWithin(int listener, int timeout_ms);

// 1: readable (or closed by the peer), 0: time-out, -1: failure.
int WaitReadable(int fd, int timeout_ms);
// Bytes read, 0 when the peer closed, -1 on a failure (EINTR is gone round).
ssize_t ReadSome(int fd, std::span<std::uint8_t> buf);
// Sends every byte, going round partial sends; never raises SIGPIPE. False on a failure.
bool SendAll(int fd, std::span<const std::uint8_t> bytes);

}  // namespace vdl::rec
