#pragma once
// Raw TCP peers for the failover listeners' tests. The listeners run on the test's main thread,
// so a peer talks on a thread of its own while the main thread pumps Qt's events.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QCoreApplication>

namespace vdl::alarms::test {

using namespace std::chrono_literals;

inline bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A raw TCP client run on its own thread, so the listener under test keeps serving.
struct RawPeer {
    // Sends the parts with a pause between them, then reads until the peer closes or the
    // wait ends. Returns what was read and whether the peer closed.
    static std::pair<std::string, bool> Talk(std::uint16_t port,
                                             const std::vector<std::string>& parts,
                                             std::chrono::milliseconds wait) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return {"", false};
        }
        for (const auto& p : parts) {
            (void)!::write(fd, p.data(), p.size());
            std::this_thread::sleep_for(100ms);
        }
        std::string got;
        bool closed = false;
        const auto end = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < end) {
            pollfd pfd{fd, POLLIN, 0};
            if (::poll(&pfd, 1, 50) <= 0) continue;
            char buf[256];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) {
                closed = true;
                break;
            }
            got.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return {got, closed};
    }
};

inline std::pair<std::string, bool> TalkWhilePumping(std::uint16_t port,
                                                     std::vector<std::string> parts,
                                                     std::chrono::milliseconds wait) {
    std::pair<std::string, bool> result;
    std::atomic<bool> done = false;  // read by the pumping main thread
    std::thread t([&] {
        result = RawPeer::Talk(port, parts, wait);
        done = true;
    });
    Pump([&] { return done.load(); }, wait + 10s);
    t.join();
    return result;
}

}  // namespace vdl::alarms::test
