#pragma once
// One end of the reader link. The station plays the client role: it starts the reader
// program, waits for its greeting, connects to its command port and sends one request at a
// time. The reader program plays the server role: it greets, listens on its command port and
// answers each request. Both map the same shared memory, in which the reader program leaves
// each decoded frame before it replies.
//
// Client role and threads: the link is used by one thread at a time (the one that opened it),
// and a keep-alive thread of the link's own sends "PING" when no request was made for 5 s,
// so that the reader program's watchdog does not end it while a player stands still. The two
// meet on link_mu_: a request holds it from its send until its reply is taken, so a
// keep-alive can never fall between a request and its reply.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "recordings/format/link/linksocket.h"
#include "recordings/format/link/readerlink.h"
#include "recordings/format/link/readerprocess.h"
#include "recordings/format/link/replyparser.h"
#include "recordings/format/link/requestparser.h"
#include "recordings/format/link/sharedmap.h"
#include "recordings/format/tmjpgfilereader.h"

namespace vdl::rec {

struct LinkTimings {
    std::chrono::milliseconds greeting{5000};   // from the start of the program to its "OK"
    std::chrono::milliseconds keepalive{5000};  // silence before a "PING"
};

class tclientServerHelper {
  public:
    // Called with csres_helpererror: on the client when a keep-alive could not be sent (on the
    // thread of the next request), on the server when the watchdog expired.
    using ErrorCallback = std::function<void(std::int32_t code)>;

    tclientServerHelper() = default;
    ~tclientServerHelper();  // Destroy
    tclientServerHelper(const tclientServerHelper&) = delete;
    tclientServerHelper& operator=(const tclientServerHelper&) = delete;

    void SetErrorCallback(ErrorCallback cb) { error_cb_ = std::move(cb); }

    // ---- client role ----
    // Listens on 127.0.0.1:ok_port, maps the shared memory of command_port, starts the program
    // with the arguments "<command_port> <ok_port>", waits for its greeting (pumping) and
    // connects to its command port. Throws VdlError: "Error creating file mapping : <n>",
    // "Error mapping view : <n>", "Process create failed with error : <n>", "Process creation
    // timed out" (also when the program ends before it greets), "Cannot listen on OK port : <n>".
    // The sockets are plain descriptors that any thread may use, so the run-in-thread callback
    // has nothing to move to another thread; it is accepted for the callers that pass one.
    void CreateClient(const std::filesystem::path& program, std::int32_t command_port,
                      std::int32_t ok_port, int reply_timeout_ms, RunInThreadCallback run_in_thread,
                      PumpCallback pump, LinkTimings timings = {});
    // One command and its reply. Result: csres_ok (status and payload filled), csres_timeout
    // (no whole reply within the reply time-out), csres_linkdown (the link is broken, the peer
    // closed it or broke the framing), csres_busy (called while a request is waiting).
    // A reply that came too late could be taken for the answer to the next request, so after a
    // time-out the link counts as broken.
    std::int32_t Request(std::int32_t code, std::span<const std::uint8_t> payload,
                         std::int32_t& status, std::vector<std::uint8_t>& reply);
    // Stops the keep-alive, stops listening and disconnects; nothing is sent. The reader
    // program sees its link close and ends.
    std::int32_t Shutdown();
    bool LinkBroken() const { return broken_.load(); }

    // ---- server role ----
    // Maps the shared memory, listens on 127.0.0.1:command_port, connects to ok_port and
    // greets. Throws VdlError "Cannot connect to OK port", "Cannot listen on command port : <n>"
    // or a mapping error.
    void CreateServer(std::int32_t command_port, std::int32_t ok_port,
                      std::chrono::milliseconds silence = std::chrono::milliseconds(10000));
    // csres_ok with a request, or csres_linkdown once the link stopped: the station closed it,
    // broke the framing, or said nothing for the silence period (the error callback is called
    // with csres_helpererror first).
    std::int32_t WaitRequest(std::int32_t& code, std::vector<std::uint8_t>& payload);
    std::int32_t SendReply(std::span<const std::uint8_t> payload, std::int32_t status);
    bool Terminating() const { return terminating_; }

    // ---- both ----
    std::span<std::uint8_t> SharedView() const { return map_.View(); }
    void UnmapSharedFile() { map_.Unmap(); }

  private:
    void KeepAliveLoop();
    void StopKeepAlive();
    void MarkBroken();
    bool ServerSend(std::span<const std::uint8_t> bytes);

    std::int32_t command_port_ = 0;
    std::int32_t ok_port_ = 0;
    int reply_timeout_ms_ = 5000;
    PumpCallback pump_;
    RunInThreadCallback run_in_thread_;
    LinkTimings timings_;
    ErrorCallback error_cb_;
    SharedMap map_;
    ReaderProcess process_;

    // client
    std::mutex link_mu_;  // conn_, parser_, last_send_
    platform::Fd conn_;
    ReplyParser parser_{kMaxReplyPayload};
    std::chrono::steady_clock::time_point last_send_{};
    std::atomic<bool> broken_{false};
    std::atomic<bool> in_request_{false};
    std::atomic<bool> keepalive_failed_{false};
    std::mutex keepalive_mu_;  // keepalive_stop_
    std::condition_variable keepalive_cv_;
    bool keepalive_stop_ = false;
    std::thread keepalive_;

    // server
    platform::Fd listener_;
    platform::Fd ok_conn_;
    platform::Fd command_conn_;
    RequestParser requests_;
    std::chrono::milliseconds silence_{10000};
    std::chrono::steady_clock::time_point last_traffic_{};
    bool terminating_ = false;
};

}  // namespace vdl::rec
