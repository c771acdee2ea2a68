/*
 * Accepts IPv4 connections on a worker loop and carries their bytes both ways without blocking.
 * After Listen has opened the port, Attach lets the loop call AcceptReady, which hands each new
 * socket to the accept handler. A TcpServerConnection writes straight to its socket while nothing
 * waits and otherwise queues pieces, which Flush sends as the loop reports room; UpdateEvents
 * derives the poll events from that state. Finish ends a connection and raises OnClosed once.
 * Since that handler may destroy the object, code that continues after a possible Finish has to
 * check alive_ first.
 */
#include "platform/net/tcplistener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/error.h"

namespace vdl::platform {

namespace {

// Applied to the listening socket as well as to accepted ones, because the receive buffer bears on
// the TCP window scale, which is agreed in the handshake before accept returns.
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
    // An empty address keeps INADDR_ANY, all interfaces. inet_pton takes dotted IPv4 text and
    // resolves no names, so "localhost" throws.
    if (!address.empty() && inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        throw VdlError("invalid listen address " + address);
    Fd fd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.ok()) throw VdlError(std::strerror(errno));
    const int one = 1;
    // Lets a restarted program bind the port while connections of its earlier run are still in
    // TIME_WAIT.
    setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    SetBuffers(fd.get());
    if (bind(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        listen(fd.get(), 128) != 0)
        throw VdlError(std::strerror(errno));
    // Reads back the port really bound: for port 0 the kernel picks a free one, and port_ then
    // holds that number.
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
    // The watch is removed before the descriptor closes, and the 0 in watch_ keeps the destructor
    // from removing it a second time.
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
        // The usual end of a pass: the listener is non-blocking, so accept4 fails once no
        // connection waits. The loop tests fd_ every round because the handler may have called
        // Close.
        if (!fd.ok()) return;
        SetBuffers(fd.get());
        const int one = 1;
        // Sends small pieces at once instead of holding them until earlier data is acknowledged.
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

// Raises no OnClosed. The flag is shared, so the copy held in Ready can still be read when this
// object is gone.
TcpServerConnection::~TcpServerConnection() {
    *alive_ = false;
    if (watch_) loop_.RemoveDescriptor(watch_);
}

// While off, incoming bytes stay in the kernel's buffer, and once that is full TCP makes the peer
// wait.
void TcpServerConnection::SetReading(bool on) {
    reading_ = on;
    UpdateEvents();
}

// Makes a difference only while reading is off; with reading on, a recv of 0 ends the connection
// anyway.
void TcpServerConnection::SetEndOnPeerClose(bool on) {
    end_on_peer_close_ = on;
    UpdateEvents();
}

// Worked out from pos at each call rather than stored, because a short string's bytes move with
// the object when a piece is moved into the queue.
const char* TcpServerConnection::Piece::Data() const {
    return (block ? reinterpret_cast<const char*>(block->data()) : text.data()) + pos;
}

std::size_t TcpServerConnection::Piece::Size() const {
    return (block ? block->size() : text.size()) - pos;
}

void TcpServerConnection::Send(std::string text, SharedBytes block) {
    if (closing_ || done_) return;
    const std::size_t block_size = block ? block->size() : 0;
    std::size_t sent = 0;
    if (queued_ == 0) {
        // Nothing waits: straight from where the bytes lie, the rest queued below.
        std::array<iovec, 2> iov{};
        std::size_t count = 0;
        if (!text.empty()) iov[count++] = {text.data(), text.size()};
        if (block_size > 0) iov[count++] = {const_cast<std::uint8_t*>(block->data()), block_size};
        if (count == 0) return;
        msghdr msg{};
        msg.msg_iov = iov.data();
        msg.msg_iovlen = count;
        ssize_t n;
        do n = ::sendmsg(fd_.get(), &msg, MSG_NOSIGNAL);
        while (n < 0 && errno == EINTR);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // OnClosed runs inside this call, so a caller of Send must expect the connection to be
            // gone on return.
            Finish();
            return;
        }
        sent = n > 0 ? static_cast<std::size_t>(n) : 0;
        if (sent == text.size() + block_size) return;
    }
    // Divides what was sent between the two parts. With a text of 200 bytes, a block of 1,000 and
    // 500 sent, from_text is 200, the text is finished, and the block is queued from position 300
    // with 700 bytes counted. When earlier pieces were waiting, sent is 0 and both parts queue
    // whole behind them.
    const std::size_t from_text = std::min(sent, text.size());
    if (from_text < text.size()) {
        queued_ += text.size() - from_text;
        out_.push_back(Piece{std::move(text), nullptr, from_text});
    }
    if (block_size > sent - from_text) {
        queued_ += block_size - (sent - from_text);
        out_.push_back(Piece{{}, std::move(block), sent - from_text});
    }
    Flush();
}

void TcpServerConnection::CloseAfterSend() {
    if (done_) return;
    closing_ = true;
    // With nothing queued this shuts the sending side at once; otherwise the Flush that empties
    // the queue does it.
    Flush();
}

void TcpServerConnection::UpdateEvents() {
    // Finish sets watch_ to 0, so a setter called afterwards does not touch a removed descriptor.
    if (!watch_) return;
    short events = 0;
    // A closing connection reads the peer out (and throws it away) so its close meets no
    // unread bytes, which would turn it into a reset.
    if (reading_ || shut_)
        events |= POLLIN;
    else if (end_on_peer_close_)
        events |= POLLRDHUP;
    if (Queued() > 0) events |= POLLOUT;
    loop_.SetDescriptorEvents(watch_, events);
}

void TcpServerConnection::Flush() {
    // Up to this many pieces leave in one sendmsg.
    constexpr std::size_t kPieces = 8;
    while (queued_ > 0) {
        std::array<iovec, kPieces> iov{};
        std::size_t count = 0;
        for (auto it = out_.begin(); it != out_.end() && count < kPieces; ++it, ++count)
            iov[count] = {const_cast<char*>(it->Data()), it->Size()};
        msghdr msg{};
        msg.msg_iov = iov.data();
        msg.msg_iovlen = count;
        const ssize_t n = ::sendmsg(fd_.get(), &msg, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            Finish();
            return;
        }
        auto left = static_cast<std::size_t>(n);
        queued_ -= left;
        // A write may end inside a piece: with pieces of 100 and 300 bytes and 250 taken, the
        // first is popped and the second stays in front with pos at 150.
        while (left > 0) {
            Piece& p = out_.front();
            const std::size_t take = std::min(left, p.Size());
            p.pos += take;
            left -= take;
            if (p.Size() == 0) out_.pop_front();
        }
    }
    // Only the sending side is shut, and only once: the peer gets all the data and then end of
    // stream, while reading goes on until recv reports the peer's own close and Ready calls
    // Finish.
    if (queued_ == 0 && closing_ && !shut_) {
        shut_ = true;
        ::shutdown(fd_.get(), SHUT_WR);
    }
    UpdateEvents();
}

void TcpServerConnection::Ready(short revents) {
    if (done_) return;
    if (revents & POLLOUT) {
        const bool had = queued_ > 0;
        // A failed write ends the connection, and its OnClosed may destroy this.
        const std::shared_ptr<bool> alive = alive_;
        Flush();
        if (!*alive || done_) return;
        // Marks the step from waiting bytes to none, not mere writability, and stays silent during
        // a close.
        if (had && queued_ == 0 && !closing_ && OnDrained) {
            OnDrained();  // may send again, or close
            return;
        }
    }
    const auto gone = static_cast<short>(POLLHUP | POLLERR | (end_on_peer_close_ ? POLLRDHUP : 0));
    // With reading on, or after the shutdown, recv below finds the end itself. Otherwise POLLIN is
    // not asked for, yet poll reports POLLHUP and POLLERR unasked and would keep waking the loop.
    if ((revents & gone) && !reading_ && !shut_) {
        // The peer is gone while its request runs (or waits): nothing can reach it any more.
        Finish();
        return;
    }
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        std::array<std::uint8_t, 65536> buf;
        const ssize_t n = ::recv(fd_.get(), buf.data(), buf.size(), 0);
        if (n > 0) {
            // Bytes that arrive during a close are read and dropped here.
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
    // Set before anything else so that OnClosed runs at most once; the watch and the descriptor
    // are released before the handler is called, and no member is touched after it.
    done_ = true;
    if (watch_) loop_.RemoveDescriptor(watch_);
    watch_ = 0;
    fd_.Reset();
    if (OnClosed) OnClosed();  // may destroy this
}

}  // namespace vdl::platform
