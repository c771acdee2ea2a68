#include "platform/net/tcplistener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/error.h"

namespace vdl::platform {

namespace {

void SetBuffers(int fd) {
    const int size = TcpListener::kSocketBufferSize;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

}  // namespace

TcpListener::~TcpListener() {
    if (loop_ && watch_) loop_->RemoveDescriptor(watch_);
}

void TcpListener::Listen(const std::string& address, int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!address.empty() && inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        throw VdlError("invalid listen address " + address);
    Fd fd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.ok()) throw VdlError(std::strerror(errno));
    const int one = 1;
    setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    SetBuffers(fd.get());
    if (bind(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        listen(fd.get(), 128) != 0)
        throw VdlError(std::strerror(errno));
    socklen_t len = sizeof sa;
    getsockname(fd.get(), reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
    fd_ = std::move(fd);
}

void TcpListener::Attach(WorkerLoop& loop, AcceptHandler on_accept) {
    if (!fd_.ok()) return;
    loop_ = &loop;
    on_accept_ = std::move(on_accept);
    watch_ = loop.AddDescriptor(fd_.get(), POLLIN, [this](short) { AcceptReady(); });
}

void TcpListener::Close() {
    if (loop_ && watch_) loop_->RemoveDescriptor(watch_);
    watch_ = 0;
    fd_.Reset();
}

void TcpListener::AcceptReady() {
    // A burst of connections is taken in one pass, but not forever.
    for (int i = 0; i < 64 && fd_.ok(); ++i) {
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        Fd fd(accept4(fd_.get(), reinterpret_cast<sockaddr*>(&sa), &len,
                      SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd.ok()) return;
        SetBuffers(fd.get());
        const int one = 1;
        setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::array<char, INET_ADDRSTRLEN> text{};
        inet_ntop(AF_INET, &sa.sin_addr, text.data(), text.size());
        if (on_accept_) on_accept_(std::move(fd), text.data(), ntohs(sa.sin_port));
    }
}

TcpServerConnection::TcpServerConnection(WorkerLoop& loop, Fd fd)
    : loop_(loop), fd_(std::move(fd)) {
    watch_ = loop_.AddDescriptor(fd_.get(), POLLIN, [this](short r) { Ready(r); });
}

TcpServerConnection::~TcpServerConnection() {
    if (watch_) loop_.RemoveDescriptor(watch_);
}

void TcpServerConnection::SetReading(bool on) {
    reading_ = on;
    UpdateEvents();
}

void TcpServerConnection::Send(std::string bytes) {
    if (closing_ || done_) return;
    if (out_pos_ == out_.size()) {
        out_.clear();
        out_pos_ = 0;
    }
    out_ += bytes;
    Flush();
}

void TcpServerConnection::CloseAfterSend() {
    if (done_) return;
    closing_ = true;
    Flush();
}

void TcpServerConnection::UpdateEvents() {
    if (!watch_) return;
    short events = 0;
    // A closing connection reads the peer out (and throws it away) so its close meets no
    // unread bytes, which would turn it into a reset.
    if (reading_ || shut_) events |= POLLIN;
    if (Queued() > 0) events |= POLLOUT;
    loop_.SetDescriptorEvents(watch_, events);
}

void TcpServerConnection::Flush() {
    while (Queued() > 0) {
        const ssize_t n = ::send(fd_.get(), out_.data() + out_pos_, Queued(), MSG_NOSIGNAL);
        if (n > 0) {
            out_pos_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        Finish();
        return;
    }
    if (Queued() == 0) {
        out_.clear();
        out_pos_ = 0;
        if (closing_ && !shut_) {
            shut_ = true;
            ::shutdown(fd_.get(), SHUT_WR);
        }
    }
    UpdateEvents();
}

void TcpServerConnection::Ready(short revents) {
    if (done_) return;
    if (revents & POLLOUT) {
        Flush();
        if (done_) return;
    }
    if ((revents & (POLLHUP | POLLERR)) && !reading_ && !shut_) {
        // The peer is gone while its request runs: nothing can reach it any more.
        Finish();
        return;
    }
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        std::array<std::uint8_t, 65536> buf;
        const ssize_t n = ::recv(fd_.get(), buf.data(), buf.size(), 0);
        if (n > 0) {
            if (reading_ && !closing_ && OnData)
                OnData(std::span<const std::uint8_t>(buf.data(), static_cast<std::size_t>(n)));
            return;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        Finish();
    }
}

void TcpServerConnection::Finish() {
    if (done_) return;
    done_ = true;
    if (watch_) loop_.RemoveDescriptor(watch_);
    watch_ = 0;
    fd_.Reset();
    if (OnClosed) OnClosed();  // may destroy this
}

}  // namespace vdl::platform
