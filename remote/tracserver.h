#pragma once
// The remote-access servers. tracserver serves the binary form (152-byte request records),
// trachttpserver the HTTP form ("GET /kmi_...?name=value&"). Both run their listener,
// connections and timers on the remote network thread and their requests on the request
// workers; the object itself is made and freed on the main thread.
//
// Per connection: its bytes are gathered into whole requests; one request runs at a time, and
// the next is neither read nor started until the reply before it is written, so replies keep
// their order and a client that does not read what it asked for stops only itself. A request
// must arrive whole within 10 s of its first byte. A connection lives at most 120 s. Ids
// 1..1000 are reused; a server keeps at most 256 connections, and a new one past that closes
// the connection that has waited longest without a request running, sparing those whose
// password checks the station makes next. Every 10 s the purge
// drops one client record unused for more than 20 s. Password checks of addresses that are not
// trusted wait for their turn (PasswordBackoff, on PasswordTurns shared by both servers), and a
// reply that must wait (a wrong password made at once) waits on a timer of the network thread;
// meanwhile the connection reads nothing more and counts as waiting, so it cannot keep a new
// one out, and a connection that goes gives up its turn: one closed by the server, or by its
// client while its check waits (a client that ends its side then counts as gone).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/net/tcplistener.h"
#include "platform/net/waitingline.h"
#include "platform/thread/workertimer.h"
#include "remote/clienttable.h"
#include "remote/frameboard.h"
#include "remote/passwordturns.h"
#include "remote/remotehooks.h"
#include "remote/remotenetthread.h"
#include "remote/requestreassembler.h"
#include "remote/requestworkers.h"
#include "remote/tmessagehandlerthread.h"
#include "remote/tracsettingsrec.h"

namespace vdl::remote {

inline constexpr std::chrono::milliseconds kPurgeInterval{10000};
inline constexpr std::chrono::milliseconds kConnectionLife{120000};
inline constexpr std::chrono::milliseconds kRequestArrival{10000};
// How long a closed connection's reading out waits for the client to close its side too.
inline constexpr std::chrono::milliseconds kDrainGrace{10000};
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
    // The password checks' turns of both servers, on the network thread; nullptr: a server
    // keeps its own.
    PasswordTurns* turns = nullptr;
};

// The events-log line of a run of wrong passwords from one address.
std::string GuessingLine(const std::string& address, int wrong,
                         const vdl::platform::Clock::WallTime& now);
// The events-log line of wrong passwords from many addresses within a minute; at_least: more
// may have guessed than counted.
std::string ManyGuessersLine(int addresses, bool at_least,
                             const vdl::platform::Clock::WallTime& now);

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
    // Requests started, and connections holding part of a request (asks the network thread).
    int RequestsRun() const { return requests_run_.load(); }
    int PartialRequests();

  protected:
    virtual bool Http() const { return false; }

  private:
    struct Connection {
        std::unique_ptr<vdl::platform::TcpServerConnection> socket;
        std::unique_ptr<vdl::platform::WorkerTimer> life;
        // Runs while part of a request has arrived; made the first time one waits.
        std::unique_ptr<vdl::platform::WorkerTimer> arrival;
        // A reply held back until its turn (a password check made at once), until this fires.
        std::unique_ptr<vdl::platform::WorkerTimer> held;
        std::optional<RemoteReply> held_reply;
        // A request whose password check waits for its turn, and that turn.
        std::unique_ptr<tmessagehandlerthread> waiting;
        PasswordBackoff::Ticket ticket = 0;
        // The check's time was fixed before it was made: its answer leaves as soon as made.
        bool paced = false;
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
    // A request's end: what its password check found (address and paced as when it ran).
    void Finished(std::uint64_t serial, const std::string& address, bool paced,
                  std::optional<RemoteReply> reply);
    // Sends a finished request's reply (none: the connection closes) and goes on reading.
    void Deliver(std::uint64_t serial, std::optional<RemoteReply> reply);
    // Holds a reply back for `wait`: its password was checked at once, but answers at its turn.
    void HoldBack(std::uint64_t serial, RemoteReply reply, std::chrono::nanoseconds wait);
    void WaitForRest(std::uint64_t serial, Connection& c);
    void CloseConnection(std::uint64_t serial);
    // Closes the connection that has waited longest without a request running; false when
    // every connection has one running.
    bool CloseLongestIdle();
    void Drop(std::uint64_t serial);
    std::uint16_t FreeId() const;
    // Runs the request when its password check may be made, else when its turn comes.
    void Check(std::uint64_t serial, std::unique_ptr<tmessagehandlerthread> request);
    void TurnCame(std::uint64_t serial);
    void GiveUpTurn(Connection& c);
    void Run(std::uint64_t serial, std::unique_ptr<tmessagehandlerthread> request);

    ServerServices services_;
    std::unique_ptr<PasswordTurns> own_turns_;
    PasswordTurns* turns_;
    ClientTable table_;
    ScaledPictures pictures_;
    PictureHandOffs picture_handoffs_;
    RequestEnvironment env_;
    vdl::platform::TcpListener listener_;
    std::unique_ptr<vdl::platform::WorkerTimer> purge_timer_;
    std::map<std::uint64_t, Connection> connections_;
    // The connections without a request running, longest waiting first.
    vdl::platform::WaitingLine waiting_;
    std::uint64_t next_serial_ = 1;
    bool attached_ = false;
    std::atomic<int> in_flight_{0};
    std::atomic<int> open_{0};
    std::atomic<int> purge_ticks_{0};
    std::atomic<int> requests_run_{0};
};

class trachttpserver final : public tracserver {
  public:
    using tracserver::tracserver;
    ~trachttpserver() override { Destroy(); }

  protected:
    bool Http() const override { return true; }
};

}  // namespace vdl::remote
