/*
 * Runs a scripted loopback TCP server with one accept thread and one worker thread per connection.
 * AcceptLoop registers each socket under mu_ and starts Serve, which hands the script a
 * FakeConnection and closes what the script left open. Received bytes go both to the server's
 * lasting record and to the connection's unread_ buffer, which the read calls consume. mu_ guards
 * the record, the open descriptors, the errors and the finished count. Waits poll in short slices
 * or sleep on cv_, so setting stopping_ ends them early.
 */
#include "testing/fakeserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

namespace vdl::testing {

using std::chrono::milliseconds;
using Steady = std::chrono::steady_clock;

// ---- FakeConnection -------------------------------------------------------------------

bool FakeConnection::ReceiveSome(milliseconds timeout) {
    const auto until = Steady::now() + timeout;
    for (;;) {
        if (server_.Stopping() || fd_ < 0) return false;
        const auto left = std::chrono::duration_cast<milliseconds>(until - Steady::now());
        // Zero is let through, so one last poll without waiting still picks up bytes that have
        // already arrived.
        if (left.count() < 0) return false;
        pollfd p{fd_, POLLIN, 0};
        // Short slices, so a stopping server is noticed quickly.
        const int n = poll(&p, 1, static_cast<int>(std::min<milliseconds::rep>(left.count(), 10)));
        if (n <= 0) continue;
        char buffer[65536];
        const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
        if (got > 0) {
            server_.Record(index_, std::string_view(buffer, static_cast<std::size_t>(got)));
            unread_.append(buffer, static_cast<std::size_t>(got));
            return true;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return false;  // closed or reset
    }
}

std::optional<std::string> FakeConnection::ReadUntil(std::string_view delimiter,
                                                     milliseconds timeout) {
    const auto until = Steady::now() + timeout;
    for (;;) {
        // Searches the whole buffer again after each receive, so a delimiter split over two
        // segments is found. Bytes behind it stay in unread_ for the next read.
        const std::size_t at = unread_.find(delimiter);
        if (at != std::string::npos) {
            std::string out = unread_.substr(0, at + delimiter.size());
            unread_.erase(0, at + delimiter.size());
            return out;
        }
        const auto left = std::chrono::duration_cast<milliseconds>(until - Steady::now());
        if (left.count() <= 0 || !ReceiveSome(left)) return std::nullopt;
    }
}

std::optional<std::string> FakeConnection::ReadExactly(std::size_t n, milliseconds timeout) {
    const auto until = Steady::now() + timeout;
    // Buffered bytes may satisfy the read without touching the socket. On failure nothing is
    // consumed, so TakeUnread can still return the partial input.
    while (unread_.size() < n) {
        const auto left = std::chrono::duration_cast<milliseconds>(until - Steady::now());
        if (left.count() <= 0 || !ReceiveSome(left)) return std::nullopt;
    }
    std::string out = unread_.substr(0, n);
    unread_.erase(0, n);
    return out;
}

std::string FakeConnection::TakeUnread() {
    return std::exchange(unread_, {});
}

bool FakeConnection::Send(std::string_view bytes, std::size_t piece, milliseconds gap) {
    // At least 1, so the piece size is never zero. Ten bytes with piece 4 leave as 4, 4 and 2,
    // with a gap before the second and third.
    if (piece == 0) piece = std::max<std::size_t>(bytes.size(), 1);
    bool first = true;
    while (!bytes.empty()) {
        if (!first && gap.count() > 0 && !Pause(gap)) return false;
        first = false;
        std::string_view part = bytes.substr(0, piece);
        bytes.remove_prefix(part.size());
        while (!part.empty()) {
            if (server_.Stopping() || fd_ < 0) return false;
            // The kernel may take only part of a piece, hence the inner loop. MSG_NOSIGNAL turns a
            // vanished peer into an error return instead of a SIGPIPE that would end the test
            // process.
            const ssize_t n = send(fd_, part.data(), part.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            part.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    return true;
}

bool FakeConnection::Pause(milliseconds ms) {
    return server_.SleepFor(ms);
}

bool FakeConnection::WaitForPeerClose(milliseconds timeout) {
    const auto until = Steady::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(until - Steady::now());
        if (server_.Stopping() || fd_ < 0 || left.count() <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::min<milliseconds::rep>(left.count(), 10))) <= 0)
            continue;
        char buffer[65536];
        const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
        if (got > 0) {
            server_.Record(index_, std::string_view(buffer, static_cast<std::size_t>(got)));
            unread_.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A reset counts as closed too, not just an orderly end.
        return true;
    }
}

void FakeConnection::Close() {
    if (fd_ < 0) return;
    // Ends only the sending side, so the wait below can still receive and record what the peer
    // sends.
    shutdown(fd_, SHUT_WR);
    // Lets the peer read to its end before the socket goes; a close with unread input
    // would turn into a reset.
    WaitForPeerClose(milliseconds(200));
    // Forgetting and closing the descriptor under one lock keeps the destructor from shutting down
    // a number the system has since given to another socket.
    std::lock_guard lk(server_.mu_);
    std::erase(server_.open_fds_, fd_);
    close(fd_);
    fd_ = -1;
}

void FakeConnection::Reset() {
    if (fd_ < 0) return;
    // Lingering with a zero timeout makes close drop unsent data and send a reset instead of a
    // FIN.
    const linger l{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    std::lock_guard lk(server_.mu_);
    std::erase(server_.open_fds_, fd_);
    close(fd_);
    fd_ = -1;
}

// ---- FakeServer -----------------------------------------------------------------------

FakeServer::FakeServer(Script script) : script_(std::move(script)) {
    listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) throw std::runtime_error("fake server: no socket");
    const int one = 1;
    setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listen_fd_, 16) != 0 ||
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // The destructor does not run when the constructor throws, so the socket is closed here.
        close(listen_fd_);
        throw std::runtime_error("fake server: cannot listen");
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

FakeServer::~FakeServer() {
    {
        // Setting the flag under mu_ means AcceptLoop has either registered its socket for the
        // shutdown below or will see the flag and close it. The shutdown also wakes a send blocked
        // on a full buffer, which does not check the flag.
        std::lock_guard lk(mu_);
        stopping_.store(true);
        for (const int fd : open_fds_) shutdown(fd, SHUT_RDWR);
    }
    cv_.notify_all();
    // Joined before the workers because this thread adds to workers_; afterwards the list can no
    // longer change.
    acceptor_.join();
    close(listen_fd_);
    for (std::thread& t : workers_) t.join();
}

std::string FakeServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void FakeServer::AcceptLoop() {
    while (!stopping_.load()) {
        pollfd p{listen_fd_, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int one = 1;
        // Without this, small pieces could be held back and merged, losing the segment borders a
        // script wants.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard lk(mu_);
        if (stopping_.load()) {
            close(fd);
            break;
        }
        // The index is the connection's place in received_, counted from 0 in order of acceptance.
        const std::size_t index = received_.size();
        received_.emplace_back();
        open_fds_.push_back(fd);
        workers_.emplace_back([this, fd, index] { Serve(fd, index); });
    }
}

void FakeServer::Serve(int fd, std::size_t index) {
    FakeConnection conn(*this, fd, index);
    try {
        if (script_) script_(conn);
    } catch (const std::exception& e) {
        // An exception leaving a thread would terminate the process, so its message is kept for
        // ScriptErrors.
        std::lock_guard lk(mu_);
        errors_.push_back(e.what());
    }
    // Close and Reset set fd_ to -1, so a descriptor they already closed is not closed twice.
    if (conn.fd_ >= 0) {
        std::lock_guard lk(mu_);
        std::erase(open_fds_, conn.fd_);
        close(conn.fd_);
        conn.fd_ = -1;
    }
    {
        // Counted last, so whoever waits for this script finds its socket closed and its error
        // stored.
        std::lock_guard lk(mu_);
        ++finished_;
    }
    cv_.notify_all();
}

void FakeServer::Record(std::size_t index, std::string_view bytes) {
    std::lock_guard lk(mu_);
    received_[index].append(bytes);
}

bool FakeServer::SleepFor(milliseconds ms) {
    std::unique_lock lk(mu_);
    // wait_for yields true once stopping, so the negation reports true only for a full,
    // undisturbed sleep.
    return !cv_.wait_for(lk, ms, [this] { return stopping_.load(); });
}

std::size_t FakeServer::ConnectionCount() const {
    std::lock_guard lk(mu_);
    return received_.size();
}

std::string FakeServer::Received(std::size_t i) const {
    std::lock_guard lk(mu_);
    return i < received_.size() ? received_[i] : std::string();
}

bool FakeServer::WaitForFinishedScripts(std::size_t n, milliseconds timeout) {
    std::unique_lock lk(mu_);
    return cv_.wait_for(lk, timeout, [&] { return finished_ >= n; });
}

std::vector<std::string> FakeServer::ScriptErrors() const {
    std::lock_guard lk(mu_);
    return errors_;
}

}  // namespace vdl::testing
