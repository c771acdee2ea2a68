/*
 * Listens on one TCP port and turns the motion texts received there into recording calls on a
 * camera. Execute opens the socket and pumps the worker loop, which calls Accept for new
 * connections and DataIn for their data. DataIn feeds the connection's matcher and hands the
 * deciding texts to HandleText through Synchronize. Accept and Close keep the connection table,
 * the waiting line and the loop's descriptors in step.
 */
#include "engine/upload/tpadthread.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/camera/twebcam.h"
#include "engine/settings/tmaincontext.h"

namespace vdl::engine {

// Each connection has its own matcher, so the kept tail of a split text never mixes with another
// connection's bytes.
struct tPADthread::Connection {
    vdl::platform::WorkerLoop::DescriptorId id = 0;
    PortTextMatcher matcher;
};

tPADthread::tPADthread(twebcam& camera, int port) : camera_(camera), port_(port) {
    SetName("vdl-port");
}

// Joined here because Execute works on members that are destroyed once this body ends.
tPADthread::~tPADthread() {
    Terminate();
    WaitFor();
}

void tPADthread::HandleText(twebcam& camera, PortText text) {
    if (text == PortText::kStart) {
        // A repeated start text begins no second recording; it only holds the running one.
        if (!camera.AlarmRecording) camera.StartAlarmRecording();
        camera.HoldRecording();
    } else if (text == PortText::kStop) {
        if (camera.Settings()->PostAlarmSeconds() < 1) camera.StopAlarmRecording();
        camera.StartPostAlarmTimer();
    }
}

void tPADthread::Execute() {
    const auto log_once = [this](const std::string& why) {
        try {
            Synchronize([&] {
                camera_.Host().Context().ErrorLog.Add("Kamera " + camera_.Settings()->Name() +
                                                      ": portti " + std::to_string(port_) + ": " + why);
            });
        } catch (const std::exception&) {
        }
    };
    if (port_ <= 0 || port_ > 65535) {
        log_once("ei kelpaa");
        return;
    }
    // With IPV6_V6ONLY off, one IPv6 socket takes IPv4 clients too. The IPv4 socket is used only
    // when no IPv6 socket can be created, not when binding fails.
    listen_fd_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    bool v6 = listen_fd_ >= 0;
    if (!v6) listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listen_fd_ < 0) {
        log_once(std::strerror(errno));
        return;
    }
    const int one = 1, zero = 0;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    int rc;
    if (v6) {
        ::setsockopt(listen_fd_, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_any;
        a.sin6_port = htons(static_cast<std::uint16_t>(port_));
        rc = ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(static_cast<std::uint16_t>(port_));
        rc = ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    if (rc != 0 || ::listen(listen_fd_, kMaxConnections) != 0) {
        log_once(std::strerror(errno));
        ::close(listen_fd_);
        listen_fd_ = -1;
        return;
    }
    // Only the connections' reads join this group; the listening socket stays outside it, so
    // Accept can run while DataIn waits.
    reads_ = Loop().NewHandlerGroup();
    // New connections are taken during a text's wait too, so their data's turn is known from
    // its arrival.
    const auto listen_id = Loop().AddDescriptor(listen_fd_, POLLIN, [this](short) { Accept(); });
    listening_ = true;
    while (!Terminated()) PumpMessages(vdl::platform::WorkerLoop::kQuietSlice);
    listening_ = false;
    while (!connections_.empty()) Close(connections_.begin()->first);
    Loop().RemoveDescriptor(listen_id);
    ::close(listen_fd_);
    listen_fd_ = -1;
}

void tPADthread::Accept() {
    // One wake-up may stand for several pending connections, so accept until the non-blocking
    // socket has none left.
    for (;;) {
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        // Room is made before the new entry goes in: with 16 open, one closes and the count
        // returns to 16.
        if (static_cast<int>(connections_.size()) >= kMaxConnections) CloseLongestWaiting();
        const auto s = camera_.Settings();
        // The texts are copied from the settings now, so a later change reaches only connections
        // accepted after it.
        auto c = std::make_unique<Connection>(
            Connection{0, PortTextMatcher(s->PortMotionStartText(), s->PortMotionStopText())});
        c->id = Loop().AddDescriptor(fd, POLLIN, [this, fd](short) { DataIn(fd); }, reads_);
        connections_[fd] = std::move(c);
        waiting_.Wait(static_cast<vdl::platform::WaitingLine::Key>(fd));
    }
}

void tPADthread::DataIn(int fd) {
    struct Running {
        std::atomic<int>& now;
        explicit Running(std::atomic<int>& n, std::atomic<int>& most) : now(n) {
            const int depth = ++now;
            int seen = most.load();
            // A failed exchange reloads seen, so the loop ends once the stored maximum is at least
            // depth.
            while (depth > seen && !most.compare_exchange_weak(seen, depth)) {
            }
        }
        ~Running() { --now; }
    } running(reads_running_, most_reads_);
    const auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        Close(fd);
        return;
    }
    if (n < 0) return;
    received_ += static_cast<std::uint64_t>(n);
    // A read holding start, stop, stop yields start and stop; one holding start, stop, start
    // yields only start.
    const std::vector<PortText> texts = DecidingTexts(
        it->second->matcher.Feed(std::string_view(buffer, static_cast<std::size_t>(n))));
    if (texts.empty()) return;
    // Only a whole text renews the connection's place. During the wait below Accept may still
    // close this connection, so neither the iterator nor fd may be used after it.
    waiting_.Wait(static_cast<vdl::platform::WaitingLine::Key>(fd));
    try {
        Synchronize([&] {
            for (const PortText text : texts) HandleText(camera_, text);
        });
    } catch (const std::exception&) {
        // Listener errors are swallowed.
    }
    // Texts are handled one at a time, in order. The wait serves new connections and a stop;
    // the connections' data waits for it to end (the loop runs no read of this group inside
    // another).
    WaitPumping(kAfterText);
}

void tPADthread::CloseLongestWaiting() {
    if (const auto longest = waiting_.Longest()) Close(static_cast<int>(*longest));
}

void tPADthread::Close(int fd) {
    const auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    // Unregister before closing, since the system may give the same number to the next accepted
    // socket. The entry goes last because it holds the id.
    Loop().RemoveDescriptor(it->second->id);
    waiting_.Leave(static_cast<vdl::platform::WaitingLine::Key>(fd));
    ::close(fd);
    connections_.erase(it);
}

}  // namespace vdl::engine
