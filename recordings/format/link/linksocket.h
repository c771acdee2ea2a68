#pragma once
// Plain loopback TCP sockets for the reader link. Every descriptor is close-on-exec, so the
// reader program started by the station inherits none of the station's sockets; listeners set
// SO_REUSEADDR so that a port freed a moment ago can be bound again at once. Nothing listens
// beyond 127.0.0.1.
#include <cstdint>
#include <span>

#include <sys/types.h>

#include "platform/posixfd.h"

namespace vdl::rec {

// Invalid on failure, errno telling why.
platform::Fd ListenLoopback(std::int32_t port);
platform::Fd ConnectLoopback(std::int32_t port);
// Waits up to timeout_ms for a connection; invalid on time-out or failure.
platform::Fd AcceptWithin(int listener, int timeout_ms);

// 1: readable (or closed by the peer), 0: time-out, -1: failure.
int WaitReadable(int fd, int timeout_ms);
// Bytes read, 0 when the peer closed, -1 on a failure (EINTR is gone round).
ssize_t ReadSome(int fd, std::span<std::uint8_t> buf);
// Sends every byte, going round partial sends; never raises SIGPIPE. False on a failure.
bool SendAll(int fd, std::span<const std::uint8_t> bytes);

}  // namespace vdl::rec
