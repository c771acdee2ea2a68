/*
 * Runs one non-blocking socket through idle, connecting and connected, driven by readiness
 * callbacks from the worker loop. Connect opens the socket and returns; the loop then calls
 * OnReady, which settles the attempt in FinishConnect or, once connected, reads before it flushes.
 * Both Fail and CloseWithEvent close the socket before they raise events, so a handler finds the
 * client idle and can connect again. UpdateWatch turns the state, the send buffer and delivering_
 * into poll events, and the other methods call it after changing them. generation_ tells a running
 * method that a handler has closed or replaced its socket.
 */
#include "platform/net/tcpclient.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/error.h"

namespace vdl::platform {
namespace {

// Gives the text that goes with an error number in the events; 0, an orderly close, gives an empty
// one, and a code without a case of its own falls back to strerror's wording.
std::string ErrorText(int code) {
    switch (code) {
        case 0:
            return "";
        case ECONNREFUSED:
            return "Yhteys torjuttiin";
        case ECONNRESET:
            return "Vastapää katkaisi yhteyden";
        case ETIMEDOUT:
            return "Yhteyden aikakatkaisu";
        case EHOSTUNREACH:
        case ENETUNREACH:
            return "Kohteeseen ei ole reittiä";
        default:
            return std::string("Yhteysvirhe: ") + std::strerror(code);
    }
}

}  // namespace

TcpClient::TcpClient(WorkerLoop& loop) : loop_(loop), connect_timer_(loop) {
    connect_timer_.SetEnabled(false);
    // Works as a one-shot: it switches itself off first, and the state check ignores a tick that
    // finds the attempt already settled.
    connect_timer_.OnTimer = [this] {
        connect_timer_.SetEnabled(false);
        if (state_ == State::kConnecting) Fail(ETIMEDOUT);
    };
}

TcpClient::~TcpClient() {
    CloseSocket();
}

void TcpClient::Connect() {
    if (state_ != State::kIdle) CloseWithEvent(0);
    if (remote_host_.empty()) throw VdlError("Kohteen osoite puuttuu");
    if (remote_port_ <= 0 || remote_port_ > 65535)
        throw VdlError("Virheellinen portti: " + std::to_string(remote_port_));

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(remote_port_);
    if (getaddrinfo(remote_host_.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr)
        throw VdlError("Palvelimen nimeä ei löytynyt: " + remote_host_);
    const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        freeaddrinfo(found);
        throw VdlError("Yhteyttä ei voitu luoda");
    }
    if (linger_) {
        const struct linger l { 1, kLingerSeconds };
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    const int rc = connect(fd, found->ai_addr, found->ai_addrlen);
    // errno is saved before freeaddrinfo can overwrite it. EINPROGRESS is the normal answer of a
    // non-blocking connect and counts as no error below.
    const int err = rc == 0 ? 0 : errno;
    freeaddrinfo(found);

    fd_ = fd;
    ++generation_;
    send_buffer_.clear();
    state_ = State::kConnecting;
    // Even a connect that failed at once is reported from the loop, like any other outcome:
    // the caller is not inside a handler of ours now. A failed socket polls as hung up.
    pending_error_ = (rc == 0 || err == EINPROGRESS) ? 0 : err;
    if (connect_timeout_.count() > 0) {
        connect_timer_.SetEnabled(false);
        connect_timer_.SetInterval(static_cast<unsigned>(connect_timeout_.count()));
        connect_timer_.SetEnabled(true);
    }
    UpdateWatch();
}

void TcpClient::Disconnect() {
    if (state_ == State::kIdle) return;
    CloseWithEvent(0);
}

void TcpClient::Send(std::string_view bytes) {
    if (state_ != State::kConnected) throw VdlError("Yhteyttä ei ole");
    // The whole piece is counted before a byte is tried, so this refusal leaves the stream
    // untouched: 4,000,000 bytes waiting and 200,000 more make 4,200,000, above the limit of
    // 4,194,304.
    if (send_buffer_.size() + bytes.size() > kMaxSendBuffer)
        throw VdlError("Lähetyspuskuri on täynnä");
    // Sending directly is for an empty buffer only; new bytes must go behind those already
    // waiting, or the peer would get the stream out of order.
    if (send_buffer_.empty()) {
        while (!bytes.empty()) {
            const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            throw VdlError(ErrorText(n < 0 ? errno : EPIPE));
        }
    }
    // What is left in bytes is the unsent tail: if the socket took 6,000 of 10,000 bytes, 4,000
    // are kept, and UpdateWatch adds POLLOUT so that FlushSendBuffer can go on with them.
    send_buffer_.append(bytes);
    UpdateWatch();
}

void TcpClient::OnReady(short revents) {
    if (state_ == State::kConnecting) {
        FinishConnect();
        return;
    }
    if (state_ != State::kConnected) return;
    // A hang-up or error takes the read path too, because recv is what tells an orderly close (0)
    // from a failure (errno).
    if (revents & (POLLIN | POLLHUP | POLLERR)) {
        ReadAvailable();
        if (state_ != State::kConnected) return;
    }
    if (revents & POLLOUT) FlushSendBuffer();
}

void TcpClient::FinishConnect() {
    int err = pending_error_;
    // An error kept by Connect wins. Otherwise SO_ERROR holds the outcome, since the socket
    // becomes writable after a failed connect just as after a good one.
    if (err == 0) {
        socklen_t len = sizeof err;
        if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    }
    if (err != 0) {
        Fail(err);
        return;
    }
    connect_timer_.SetEnabled(false);
    state_ = State::kConnected;
    UpdateWatch();
    const std::uint64_t gen = generation_;
    const std::weak_ptr<int> alive = life_;
    if (OnConnected) OnConnected(0, "OK");
    if (alive.expired() || gen != generation_ || state_ != State::kConnected) return;
    // Held back when OnConnected's own Send left bytes waiting; FlushSendBuffer then raises it
    // once they have drained.
    if (OnReadyToSend && send_buffer_.empty()) OnReadyToSend();
}

void TcpClient::ReadAvailable() {
    const std::uint64_t gen = generation_;
    const std::weak_ptr<int> alive = life_;
    char buffer[65536];
    // A bounded number of receives per pass, so one busy camera cannot starve the loop.
    for (int round = 0; round < 16; ++round) {
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            // delivering_ takes the descriptor out of the loop while the handler runs. Both ways
            // out, return and exception, must clear it and call UpdateWatch again, or the socket
            // would stay unwatched.
            delivering_ = true;
            UpdateWatch();
            try {
                if (OnDataIn) OnDataIn(std::string_view(buffer, static_cast<std::size_t>(n)));
            } catch (...) {
                if (!alive.expired()) {
                    delivering_ = false;
                    UpdateWatch();
                }
                throw;
            }
            if (alive.expired()) return;
            delivering_ = false;
            UpdateWatch();
            // The handler may have closed this socket or opened another, and a further recv would
            // then use the wrong fd_.
            if (gen != generation_ || state_ != State::kConnected) return;
            continue;
        }
        if (n == 0) {
            CloseWithEvent(0);
            return;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        CloseWithEvent(errno);
        return;
    }
}

void TcpClient::FlushSendBuffer() {
    while (!send_buffer_.empty()) {
        const ssize_t n = send(fd_, send_buffer_.data(), send_buffer_.size(), MSG_NOSIGNAL);
        if (n > 0) {
            send_buffer_.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            UpdateWatch();
            return;
        }
        CloseWithEvent(n < 0 ? errno : EPIPE);
        return;
    }
    // Comes before the event: with the buffer empty it drops POLLOUT, which a writable socket
    // would otherwise report on every pass of the loop.
    UpdateWatch();
    if (OnReadyToSend) OnReadyToSend();
}

void TcpClient::Fail(int code) {
    CloseSocket();
    // Read after CloseSocket, which raises generation_ itself; taken earlier, still_ours would be
    // false from the start and OnError and OnDisconnected would be lost.
    const std::uint64_t gen = generation_;
    const std::weak_ptr<int> alive = life_;
    const std::string text = ErrorText(code);
    // A handler may connect again; the rest of the old attempt's events then stay unsaid.
    const auto still_ours = [&] { return !alive.expired() && gen == generation_; };
    if (OnConnected) OnConnected(code, text);
    if (!still_ours()) return;
    if (OnError) OnError(code, text);
    if (!still_ours()) return;
    if (OnDisconnected) OnDisconnected(code, text);
}

void TcpClient::CloseWithEvent(int code) {
    CloseSocket();
    if (OnDisconnected) OnDisconnected(code, ErrorText(code));
}

void TcpClient::CloseSocket() {
    connect_timer_.SetEnabled(false);
    // The descriptor leaves the loop before it is closed, since the system may give the same
    // number to the next socket opened.
    if (watched_) {
        loop_.RemoveDescriptor(watch_id_);
        watched_ = false;
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    state_ = State::kIdle;
    delivering_ = false;
    pending_error_ = 0;
    send_buffer_.clear();
    // Raised on closing as well as on connecting, so a plain Disconnect in a handler is noticed
    // too.
    ++generation_;
}

void TcpClient::UpdateWatch() {
    short events = 0;
    bool want = fd_ >= 0 && !delivering_;
    // A pending connect shows its outcome as writability. Once connected, reading is always
    // wanted, but POLLOUT only while bytes wait.
    if (want) {
        if (state_ == State::kConnecting)
            events = POLLOUT;
        else
            events = static_cast<short>(POLLIN | (send_buffer_.empty() ? 0 : POLLOUT));
    }
    if (!want) {
        if (watched_) {
            loop_.RemoveDescriptor(watch_id_);
            watched_ = false;
        }
        return;
    }
    if (watched_) {
        if (events != watched_events_) loop_.SetDescriptorEvents(watch_id_, events);
    } else {
        watch_id_ = loop_.AddDescriptor(fd_, events, [this](short revents) { OnReady(revents); });
        watched_ = true;
    }
    watched_events_ = events;
}

}  // namespace vdl::platform
