#pragma once
// A loopback listener that accepts every connection, keeps it open and never sends a byte: the
// cameras pointed at it connect, send their requests (read and dropped) and wait for an answer
// that never comes, so each camera's stop waits on its thread. It counts the connections made
// and those the other end ended, and notes when each ended.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/camera/tstreamthread.h"

namespace vdl::ui::testkit {

class SilentListener {
  public:
    using Clock = std::chrono::steady_clock;

    // Port 0: one the system chooses (Port() tells it).
    explicit SilentListener(int port = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(fd_, 256) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~SilentListener() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (const Held& h : held_) ::close(h.fd);
        if (fd_ >= 0) ::close(fd_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    bool Up() const { return fd_ >= 0; }
    int Port() const { return port_; }
    int Accepted() const { return accepted_; }
    int Closed() const { return closed_; }
    int Open() const { return accepted_ - closed_; }

    // When the connections ended that ended at `since` or later, first to last. A connection
    // that lived as long as the cameras' watchdog may have been given up by its camera rather
    // than stopped: it is left out.
    std::vector<Clock::time_point> EndsSince(Clock::time_point since) const {
        const std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Clock::time_point> v;
        for (const auto& [opened, ended] : ends_) {
            if (ended >= since && ended - opened < kGivenUp) v.push_back(ended);
        }
        return v;
    }

  private:
    static constexpr auto kGivenUp =
        std::chrono::milliseconds(vdl::engine::tstreamthread::kWatchdogMs) -
        std::chrono::seconds(1);
    struct Held {
        int fd;
        Clock::time_point opened;
    };

    void Serve() {
        while (!stop_) {
            std::vector<pollfd> p{{fd_, POLLIN, 0}};
            for (const Held& h : held_) p.push_back({h.fd, POLLIN, 0});
            if (::poll(p.data(), p.size(), 20) <= 0) continue;
            const auto now = Clock::now();
            // What the cameras send (their requests) is read and dropped; a read of nothing is
            // the end.
            for (std::size_t i = p.size() - 1; i >= 1; --i) {
                if (p[i].revents == 0) continue;
                char drop[4096];
                const ssize_t n = ::recv(p[i].fd, drop, sizeof drop, MSG_DONTWAIT);
                if (n > 0 || (n < 0 && errno == EAGAIN)) continue;
                Held& h = held_[i - 1];
                {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    ends_.emplace_back(h.opened, now);
                }
                ::close(h.fd);
                held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i - 1));
                ++closed_;
            }
            if (p[0].revents == 0) continue;
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            held_.push_back({c, now});
            ++accepted_;
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::atomic<int> closed_{0};
    std::vector<Held> held_;  // the serving thread's only
    mutable std::mutex mutex_;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> ends_;  // opened, ended
    std::thread thread_;
};

}  // namespace vdl::ui::testkit
