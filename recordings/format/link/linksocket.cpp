/*
 * Opens, waits on and moves bytes over TCP sockets bound to the loopback address. One side listens
 * and takes a connection with AcceptWithin, the other uses ConnectLoopback, and both then exchange
 * bytes with ReadSome and SendAll. Both ends of a connection get TCP_NODELAY.
 */
#include "recordings/format/link/linksocket.h"

#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vdl::rec {

namespace {

sockaddr_in Loopback(std::int32_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Keeps the 16-bit cast in Loopback lossless: 65537 would otherwise turn into port 1. Port 0 is
// refused because bind would take it as a request for any free port.
bool PortInRange(std::int32_t port) {
    return port > 0 && port < 65536;
}

// Without this, a small message could be held back until earlier bytes are acknowledged.
void NoDelay(int fd) {
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

platform::Fd ListenLoopback(std::int32_t port) {
    if (!PortInRange(port)) {
        errno = EINVAL;
        return platform::Fd();
    }
    platform::Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.ok()) return fd;
    // Has to be set before bind, which is where the option is looked at.
    const int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in a = Loopback(port);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(fd.get(), 4) != 0) {
        fd.Reset();
    }
    return fd;
}

platform::Fd ConnectLoopback(std::int32_t port) {
    if (!PortInRange(port)) {
        errno = EINVAL;
        return platform::Fd();
    }
    platform::Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.ok()) return fd;
    const sockaddr_in a = Loopback(port);
    int r;
    do {
        r = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        fd.Reset();
        return fd;
    }
    NoDelay(fd.get());
    return fd;
}

platform::Fd AcceptWithin(int listener, int timeout_ms) {
    if (WaitReadable(listener, timeout_ms) != 1) return platform::Fd();
    int c;
    do {
        // An accepted socket does not inherit close-on-exec from its listener, so the flag is
        // given again here.
        c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    } while (c < 0 && errno == EINTR);
    if (c >= 0) NoDelay(c);
    return platform::Fd(c);
}

int WaitReadable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeout_ms);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return -1;
    if (r == 0) return 0;
    // POLLNVAL means the descriptor is not open, so there is nothing to read an outcome from.
    if ((p.revents & POLLNVAL) != 0) return -1;
    return 1;  // data, hang-up and error all show when read
}

// Give it a buffer with room: an empty one also yields 0, which looks the same as a closed peer.
ssize_t ReadSome(int fd, std::span<std::uint8_t> buf) {
    ssize_t n;
    do {
        n = ::recv(fd, buf.data(), buf.size(), 0);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool SendAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Resumes after the bytes already taken: if 6000 of 10000 went out, the next call offers
        // the remaining 4000.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Reached when a non-blocking socket's send buffer is full. The poll's result is not
            // needed, since the next send shows whether there is room or an error.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace vdl::rec
