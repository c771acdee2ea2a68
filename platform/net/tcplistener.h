#pragma once
// A TCP server for a worker loop: a listening socket and the connections it accepts.
//
// TcpListener binds and listens on any thread (so a start-up step can show a failure at once),
// then is attached to the loop that accepts on it. TcpServerConnection is one accepted
// connection on that loop: non-blocking, data in through OnData while reading is on, sends
// written at once as far as the peer takes them and the rest queued. A send is a small text of
// its own and, optionally, a shared block (a picture many connections send) that is written
// from where it lies, never copied. A close drains what is queued, shuts the sending side and
// reads the peer out until it closes too, so the peer sees every byte and no reset.
// Everything but Listen runs on the loop's thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/posixfd.h"
#include "platform/thread/workerloop.h"

namespace vdl::platform {

class TcpListener {
  public:
    // Buffer sizes of the listening socket and every connection it accepts.
    static constexpr int kSocketBufferSize = 262144;

    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Binds address:port ("" = every interface; port 0 = any free port) and listens. Throws
    // VdlError carrying the system's error text.
    void Listen(const std::string& address, int port);
    bool Listening() const { return fd_.ok(); }
    // The bound port (the one chosen when 0 was asked).
    int Port() const { return port_; }

    using AcceptHandler = std::function<void(Fd fd, const std::string& address, int port)>;
    // On the loop's thread: accepts from now on, handing each new socket to on_accept.
    void Attach(WorkerLoop& loop, AcceptHandler on_accept);
    // On the loop's thread: stops accepting and closes the socket.
    void Close();

  private:
    void AcceptReady();

    Fd fd_;
    int port_ = 0;
    WorkerLoop* loop_ = nullptr;
    WorkerLoop::DescriptorId watch_ = 0;
    AcceptHandler on_accept_;
};

class TcpServerConnection {
  public:
    TcpServerConnection(WorkerLoop& loop, Fd fd);
    // Closes at once (no drain); no events.
    ~TcpServerConnection();
    TcpServerConnection(const TcpServerConnection&) = delete;
    TcpServerConnection& operator=(const TcpServerConnection&) = delete;

    // Bytes as one receive gave them.
    std::function<void(std::span<const std::uint8_t>)> OnData;
    // The connection is over (peer closed, error, or a close finished). The handler may
    // destroy the connection.
    std::function<void()> OnClosed;
    // What was queued has all been written (called from the loop, never from inside Send).
    std::function<void()> OnDrained;

    using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    void SetReading(bool on);
    // While reading is off: on, a peer that ends its side of the connection (a client that
    // gave up waiting) ends the connection at once (OnClosed), instead of when reading resumes.
    void SetEndOnPeerClose(bool on);
    // text, then block, in one write as far as the socket takes them.
    void Send(std::string text, SharedBytes block = nullptr);
    // Sends what is queued, then ends the connection gracefully.
    void CloseAfterSend();
    bool Closing() const { return closing_; }
    std::size_t Queued() const { return queued_; }

  private:
    // A piece of what is to be written: its own text or a shared block, from pos on.
    struct Piece {
        std::string text;
        SharedBytes block;
        std::size_t pos = 0;
        const char* Data() const;
        std::size_t Size() const;
    };

    void Ready(short revents);
    void UpdateEvents();
    void Flush();
    void Finish();

    WorkerLoop& loop_;
    Fd fd_;
    WorkerLoop::DescriptorId watch_ = 0;
    bool reading_ = true;
    bool end_on_peer_close_ = false;
    bool closing_ = false;
    bool shut_ = false;
    bool done_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // false once destroyed
    std::deque<Piece> out_;
    std::size_t queued_ = 0;
};

}  // namespace vdl::platform
