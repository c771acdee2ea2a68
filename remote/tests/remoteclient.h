#pragma once
// A plain blocking TCP client for the server tests, and a way to run client code on its own
// thread while the test's main thread serves the hand-offs the commands make.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/thread/mainthread.h"
#include "remote/tremoterequestrec.h"
#include "remote/tremotereplyrec.h"

namespace vdl::remote::test {

class Client {
  public:
    // Connects from the local address given (127.0.0.1 or 127.0.0.2 ...).
    explicit Client(int port, const char* from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval tv{20, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ~Client() { ::close(fd_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Connected() const { return connected_; }
    void Send(const std::string& bytes) const {
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + pos, bytes.size() - pos, MSG_NOSIGNAL);
            if (n <= 0) return;
            pos += static_cast<std::size_t>(n);
        }
    }
    // Exactly n bytes, or fewer when the connection ends (or 20 s pass).
    std::string Read(std::size_t n) const {
        std::string out;
        char buf[65536];
        while (out.size() < n) {
            const ssize_t got = ::recv(fd_, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got <= 0) break;
            out.append(buf, static_cast<std::size_t>(got));
        }
        return out;
    }
    // True when the server has closed (orderly) with nothing more to read.
    bool SeesClose() const {
        char c;
        return ::recv(fd_, &c, 1, 0) == 0;
    }
    // A binary reply: header, then its payload.
    bool ReadReply(tremotereplyrec& reply, std::string& payload) const {
        const std::string head = Read(240);
        if (head.size() != 240) return false;
        std::memcpy(reply.bytes.data(), head.data(), 240);
        payload = Read(static_cast<std::size_t>(reply.payload_length()));
        return payload.size() == static_cast<std::size_t>(reply.payload_length());
    }
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
    bool connected_ = false;
};

inline std::string BinaryRequest(std::int32_t code, const std::string& regid,
                                 const std::string& pass = "", std::int32_t camnum = 0) {
    tremoterequestrec r;
    r.set_command(code);
    r.set_clientregid(regid);
    r.set_authpass(pass);
    r.set_camnum(camnum);
    return std::string(r.bytes.begin(), r.bytes.end());
}

// The status of the next reply of either form (0 = none came whole); an HTTP reply's header is
// read past first.
inline std::int32_t ReadStatus(const Client& c, bool http) {
    if (http) {
        std::string head;
        while (head.find("\r\n\r\n") == std::string::npos) {
            const std::string b = c.Read(1);
            if (b.empty()) return 0;
            head += b;
        }
    }
    tremotereplyrec reply;
    std::string payload;
    return c.ReadReply(reply, payload) ? reply.status() : 0;
}

// Runs fn on a thread of its own while this (main) thread serves hand-offs; fn's result.
template <class F>
auto OffMain(F fn) -> decltype(fn()) {
    auto fut = std::async(std::launch::async, [&] {
        auto r = fn();
        vdl::platform::MainThread::Wake();
        return r;
    });
    vdl::platform::MainThread::WaitServing(
        [&] { return fut.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return fut.get();
}

}  // namespace vdl::remote::test
