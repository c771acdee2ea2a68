#pragma once
// A scripted TCP server on 127.0.0.1 for tests of our clients (HTTP cameras, raw camera
// protocols, alarm actions). It listens on a free port; every accepted connection runs the
// script on a thread of its own, with a FakeConnection to read what the client sent and to
// answer with chosen bytes in chosen pieces, pauses, a stall, a close or a reset. Every byte
// a connection received is kept, so a test can compare the exact request bytes.
//
// Blocking calls of a script end early, with a failure result, when the server is stopped,
// so a test never waits for a script to run out.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vdl::testing {

class FakeServer;

class FakeConnection {
  public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

    // Reads until the received bytes not yet read hold delimiter; returns them up to and
    // including it. nullopt when the peer closed, the time ran out or the server stopped.
    std::optional<std::string> ReadUntil(std::string_view delimiter,
                                         std::chrono::milliseconds timeout = kDefaultTimeout);
    std::optional<std::string> ReadExactly(std::size_t n,
                                           std::chrono::milliseconds timeout = kDefaultTimeout);
    // Bytes received but not yet read by ReadUntil/ReadExactly.
    std::string TakeUnread();

    // Sends bytes in pieces of `piece` bytes (0: all at once), pausing `gap` between pieces
    // so they leave as separate segments. False when the peer is gone or the server stopped.
    bool Send(std::string_view bytes, std::size_t piece = 0,
              std::chrono::milliseconds gap = std::chrono::milliseconds(2));
    // Waits; false when the server stopped meanwhile.
    bool Pause(std::chrono::milliseconds ms);
    // Stalls, reading and keeping whatever comes, until the peer closes (true) or the time
    // runs out or the server stops (false).
    bool WaitForPeerClose(std::chrono::milliseconds timeout = kDefaultTimeout);
    // An orderly close (FIN).
    void Close();
    // An abortive close: the peer sees a reset.
    void Reset();

    std::size_t Index() const { return index_; }

  private:
    friend class FakeServer;
    FakeConnection(FakeServer& server, int fd, std::size_t index)
        : server_(server), fd_(fd), index_(index) {}
    bool ReceiveSome(std::chrono::milliseconds timeout);

    FakeServer& server_;
    int fd_;
    std::size_t index_;
    std::string unread_;
};

class FakeServer {
  public:
    using Script = std::function<void(FakeConnection&)>;

    // Starts listening at once. After the script returns, a connection still open is closed.
    explicit FakeServer(Script script);
    // Stops: no more connections, blocking script calls fail, every thread is joined.
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string Url(std::string_view path = "/") const;

    std::size_t ConnectionCount() const;
    // Every byte connection i received so far (empty for a connection never made).
    std::string Received(std::size_t i) const;
    // Waits until at least n connections were accepted and their scripts have returned.
    bool WaitForFinishedScripts(
        std::size_t n, std::chrono::milliseconds timeout = FakeConnection::kDefaultTimeout);
    // Messages of scripts that threw.
    std::vector<std::string> ScriptErrors() const;

    bool Stopping() const { return stopping_.load(); }

  private:
    friend class FakeConnection;
    void AcceptLoop();
    void Serve(int fd, std::size_t index);
    void Record(std::size_t index, std::string_view bytes);
    bool SleepFor(std::chrono::milliseconds ms);

    Script script_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::string> received_;
    std::vector<int> open_fds_;
    std::vector<std::thread> workers_;
    std::vector<std::string> errors_;
    std::size_t finished_ = 0;
    std::thread acceptor_;
};

}  // namespace vdl::testing
