#pragma once
// The camera threads' raw TCP client: one non-blocking socket watched by the thread's worker
// loop, shaped like the component the raw protocols were written against. Connect starts the
// connection and returns; its outcome, received data and the end of the connection arrive as
// events while the thread pumps its loop:
//
//   OnConnected(code, text)    code 0 when the connection is open; otherwise the connection
//                              failed (code is the system's error number) and OnError and
//                              OnDisconnected follow with the same code, so a handler of any
//                              one of them learns of the failure
//   OnDataIn(chunk)            every piece of data as one receive gave it
//   OnReadyToSend()            after connecting, and whenever buffered sends have drained
//   OnDisconnected(code, text) the connection ended: 0 for a close by the peer or by
//                              Disconnect, the error number for a reset or failure
//   OnError(code, text)        a failure to connect
//
// A handler may call Disconnect, Send or even Connect again. While OnDataIn runs, the socket
// is not watched, so a handler that pumps the loop (a pacing wait) never receives the next
// chunk in the middle of the current one. Name resolution blocks briefly (getaddrinfo).
// One thread only: the loop's.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/thread/workerloop.h"
#include "platform/thread/workertimer.h"

namespace vdl::platform {

class TcpClient {
  public:
    // Bytes that may wait in the client for a slow peer before Send fails.
    static constexpr std::size_t kMaxSendBuffer = 4 << 20;
    // How long a closing socket with Linger on may block to deliver what is left.
    static constexpr int kLingerSeconds = 2;

    explicit TcpClient(WorkerLoop& loop);
    // Closes the socket without events.
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    const std::string& RemoteHost() const { return remote_host_; }
    void SetRemoteHost(std::string v) { remote_host_ = std::move(v); }
    int RemotePort() const { return remote_port_; }
    void SetRemotePort(int v) { remote_port_ = v; }
    // On: closing waits (at most kLingerSeconds) until the kernel has delivered the data
    // sent. Off: closing returns at once and the kernel delivers what it can in the
    // background. On by default, like the component; the camera protocols turn it off.
    bool Linger() const { return linger_; }
    void SetLinger(bool v) { linger_ = v; }
    // A connection not open after this fails with ETIMEDOUT (0: no limit).
    std::chrono::milliseconds ConnectTimeout() const { return connect_timeout_; }
    void SetConnectTimeout(std::chrono::milliseconds v) { connect_timeout_ = v; }

    bool Connected() const { return state_ == State::kConnected; }
    bool Connecting() const { return state_ == State::kConnecting; }

    // Starts connecting to RemoteHost:RemotePort, first closing a connection still open (with
    // its OnDisconnected). Throws VdlError when the host is empty or unknown, the port is out
    // of range or no socket can be had; a refused or failed connection is reported by events.
    void Connect();
    // Closes the connection and raises OnDisconnected(0, ""); nothing when none is open.
    void Disconnect();
    // Sends bytes, keeping what the socket does not take yet and sending it as the socket
    // drains. Throws VdlError when not connected, when the connection has failed or when
    // more than kMaxSendBuffer bytes would wait.
    void Send(std::string_view bytes);
    std::size_t BytesWaiting() const { return send_buffer_.size(); }

    std::function<void(int code, const std::string& text)> OnConnected;
    std::function<void(std::string_view chunk)> OnDataIn;
    std::function<void(int code, const std::string& text)> OnDisconnected;
    std::function<void(int code, const std::string& text)> OnError;
    std::function<void()> OnReadyToSend;

  private:
    enum class State { kIdle, kConnecting, kConnected };

    void OnReady(short revents);
    void FinishConnect();
    void ReadAvailable();
    void FlushSendBuffer();
    void Fail(int code);
    void CloseSocket();
    void CloseWithEvent(int code);
    void UpdateWatch();

    WorkerLoop& loop_;
    WorkerTimer connect_timer_;
    std::string remote_host_;
    int remote_port_ = 0;
    bool linger_ = true;
    std::chrono::milliseconds connect_timeout_{20000};

    State state_ = State::kIdle;
    int fd_ = -1;
    int pending_error_ = 0;  // a connect that failed at once, reported from the loop
    bool delivering_ = false;
    bool watched_ = false;
    short watched_events_ = 0;
    WorkerLoop::DescriptorId watch_id_ = 0;
    std::uint64_t generation_ = 0;  // grows with every socket, so late events of an old one stop
    std::string send_buffer_;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace vdl::platform
