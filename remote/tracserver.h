#pragma once
// The remote-access servers. tracserver serves the binary form (152-byte request records),
// trachttpserver the HTTP form ("GET /kmi_...?name=value&"). Both run their listener,
// connections and timers on the remote network thread and their requests on the request
// workers; the object itself is made and freed on the main thread.
//
// Per connection: its bytes are gathered into whole requests; one request runs at a time and
// the connection is not read meanwhile, so replies keep their order and a connection holds at
// most one reply. A connection lives at most 120 s. Ids 1..1000 are reused; a server keeps at
// most 256 connections and closes the ones beyond on accept. Every 10 s the purge drops one
// client record unused for more than 20 s.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/net/tcplistener.h"
#include "platform/thread/workertimer.h"
#include "remote/clienttable.h"
#include "remote/frameboard.h"
#include "remote/remotehooks.h"
#include "remote/remotenetthread.h"
#include "remote/requestreassembler.h"
#include "remote/requestworkers.h"
#include "remote/tmessagehandlerthread.h"
#include "remote/tracsettingsrec.h"

namespace vdl::remote {

inline constexpr std::chrono::milliseconds kPurgeInterval{10000};
inline constexpr std::chrono::milliseconds kConnectionLife{120000};
inline constexpr int kMaxConnections = 256;
inline constexpr int kMaxConnectionId = 1000;

// What both servers share: the network thread, the workers, the station's hooks.
struct ServerServices {
    vdl::platform::Clock* clock = nullptr;
    RemoteNetThread* net = nullptr;
    RequestWorkers* workers = nullptr;
    const RemoteHooks* hooks = nullptr;
    FrameBoard* board = nullptr;
    std::string listen_address;  // "" = every interface
};

// "Error listening on port  8888  Error is :  Address already in use"
std::string ListenErrorMessage(int port, const std::string& error);

class tracserver {
  public:
    tracserver(const ServerServices& services, const tracsettingsrec& settings);
    virtual ~tracserver();
    tracserver(const tracserver&) = delete;
    tracserver& operator=(const tracserver&) = delete;

    // Main thread: listens on port and starts serving. "" when listening, else the message to
    // show; the server then stays without a working listener.
    std::string Create(int port);
    // Main thread: stops listening, ends every connection and waits for the requests running
    // (serving hand-offs meanwhile). The destructor does it too.
    void Destroy();

    int Port() const { return listener_.Port(); }
    ClientTable& Clients() { return table_; }
    const RequestEnvironment& Environment() const { return env_; }
    // Counters for tests: connections open now, and purge ticks run.
    int OpenConnections() const { return open_.load(); }
    int PurgeTicks() const { return purge_ticks_.load(); }

  protected:
    virtual bool Http() const { return false; }

  private:
    struct Connection {
        std::unique_ptr<vdl::platform::TcpServerConnection> socket;
        std::unique_ptr<vdl::platform::WorkerTimer> life;
        ConnectionInfo info;
        BinaryReassembler binary;
        HttpReassembler http;
        bool busy = false;
        bool close_after_reply = false;
    };

    // Network thread.
    void Attach();
    void Detach();
    void Accepted(vdl::platform::Fd fd, const std::string& address, int port);
    void DataIn(std::uint64_t serial, std::span<const std::uint8_t> bytes);
    void NextRequest(std::uint64_t serial);
    void Finished(std::uint64_t serial, std::optional<std::string> reply);
    void CloseConnection(std::uint64_t serial);
    void Drop(std::uint64_t serial);
    std::uint16_t FreeId() const;
    void Run(std::uint64_t serial, std::unique_ptr<tmessagehandlerthread> request);

    ServerServices services_;
    ClientTable table_;
    RequestEnvironment env_;
    vdl::platform::TcpListener listener_;
    std::unique_ptr<vdl::platform::WorkerTimer> purge_timer_;
    std::map<std::uint64_t, Connection> connections_;
    std::uint64_t next_serial_ = 1;
    bool attached_ = false;
    std::atomic<int> in_flight_{0};
    std::atomic<int> open_{0};
    std::atomic<int> purge_ticks_{0};
};

class trachttpserver final : public tracserver {
  public:
    using tracserver::tracserver;
    ~trachttpserver() override { Destroy(); }

  protected:
    bool Http() const override { return true; }
};

}  // namespace vdl::remote
