// The station's end of the reader link.
#include <string>

#include "platform/error.h"
#include "recordings/format/link/readerlink.h"
#include "recordings/format/link/tclientserverhelper.h"

namespace vdl::rec {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

}  // namespace

// Shutdown comes first because it joins the keep-alive thread, which uses this object's members,
// and closes the link whose end the program waits for.
tclientServerHelper::~tclientServerHelper() {
    Shutdown();
    map_.Unmap();
    // The reader program ends by itself once its link is closed; reap it (killing it when it
    // hangs) so that no child is left behind.
    process_.Reap(milliseconds(2000));
}

void tclientServerHelper::CreateClient(const std::filesystem::path& program,
                                       std::int32_t command_port, std::int32_t ok_port,
                                       int reply_timeout_ms, RunInThreadCallback run_in_thread,
                                       PumpCallback pump, LinkTimings timings) {
    broken_ = false;
    command_port_ = command_port;
    ok_port_ = ok_port;
    reply_timeout_ms_ = reply_timeout_ms;
    run_in_thread_ = std::move(run_in_thread);
    pump_ = std::move(pump);
    timings_ = timings;

    // The listener must exist before the program starts, or its connection to the OK port could be
    // refused.
    platform::Fd ok_listener = ListenLoopback(ok_port);
    if (!ok_listener.ok()) {
        throw platform::VdlError("Cannot listen on OK port : " + std::to_string(errno));
    }
    map_.Map(SharedMap::FileFor(command_port), csmapsize);
    process_.Start(program, {std::to_string(command_port), std::to_string(ok_port)});

    // Any data on the OK port counts as the greeting.
    bool greeted = false;
    platform::Fd greeter;
    const auto deadline = Clock::now() + timings_.greeting;
    // Each pass pumps once and then waits briefly, first for a connection and then for its first
    // bytes. A connection that closes silently is dropped and another one is accepted until the
    // deadline.
    while (!greeted) {
        if (pump_) pump_();
        if (!greeter.ok()) {
            greeter = AcceptWithin(ok_listener.get(), 10);
        } else if (WaitReadable(greeter.get(), 10) == 1) {
            std::uint8_t buf[16];
            const ssize_t n = ReadSome(greeter.get(), buf);
            if (n > 0) {
                greeted = true;
            } else {
                greeter.Reset();  // closed without a word: not a greeting
            }
        }
        // A greeting read in this pass wins even if the deadline has just gone by. Checking the
        // process as well avoids sitting out the whole time-out when it dies early.
        if (!greeted && (Clock::now() >= deadline || process_.Exited())) {
            process_.Reap(milliseconds(0));
            map_.Unmap();
            throw platform::VdlError("Process creation timed out");
        }
    }

    {
        std::lock_guard lock(link_mu_);
        // The program listens on its command port before it greets, so one connection attempt
        // without retries is enough here.
        conn_ = ConnectLoopback(command_port);
        parser_.Reset();
        last_send_ = Clock::now();
        if (!conn_.ok()) broken_ = true;  // the first request reports the link down
    }
    {
        std::lock_guard lock(keepalive_mu_);
        keepalive_stop_ = false;
    }
    // Started last, when all the fields it reads are set. An earlier keep-alive thread must have
    // been joined by Shutdown before this point, since assigning to a joinable std::thread ends
    // the process.
    keepalive_ = std::thread([this] { KeepAliveLoop(); });
}

std::int32_t tclientServerHelper::Request(std::int32_t code, std::span<const std::uint8_t> payload,
                                          std::int32_t& status, std::vector<std::uint8_t>& reply) {
    // Tested before link_mu_ is taken: a nested call from the pump runs on the thread that already
    // holds that mutex and would deadlock on it. The guard below clears the flag on every return,
    // after the lock has been released.
    if (in_request_.exchange(true)) return csres_busy;
    struct Leave {
        std::atomic<bool>& flag;
        ~Leave() { flag = false; }
    } leave{in_request_};

    // The exchange reports each failure once. The callback runs before the lock is taken but with
    // the request flag set, so a Request made from inside it gets csres_busy.
    if (keepalive_failed_.exchange(false) && error_cb_) error_cb_(csres_helpererror);
    std::unique_lock lock(link_mu_);
    if (broken_ || !conn_.ok()) return csres_linkdown;

    // Only keep-alive echoes may be waiting; anything else is a reply nobody asked for.
    for (;;) {
        // This looks only at bytes already in the parser; echoes still in the socket are skipped
        // in the reply loop below.
        std::int32_t st = 0;
        std::vector<std::uint8_t> pl;
        const auto item = parser_.Next(st, pl);
        if (item == ReplyParser::Item::None) break;
        if (item != ReplyParser::Item::Ping) {
            MarkBroken();
            return csres_linkdown;
        }
    }

    if (!SendAll(conn_.get(), EncodeRequest(code, payload))) {
        MarkBroken();
        return csres_linkdown;
    }
    last_send_ = Clock::now();
    const auto deadline = last_send_ + milliseconds(reply_timeout_ms_);
    std::uint8_t buf[4096];
    // The parser is asked before the clock, so a reply that is already complete is taken even when
    // the deadline has passed. A reply in pieces takes several rounds, each adding what one read
    // gave.
    for (;;) {
        std::int32_t st = 0;
        std::vector<std::uint8_t> pl;
        const auto item = parser_.Next(st, pl);
        if (item == ReplyParser::Item::Reply) {
            status = st;
            reply = std::move(pl);
            return csres_ok;
        }
        if (item == ReplyParser::Item::Error) {
            MarkBroken();
            return csres_linkdown;
        }
        if (item == ReplyParser::Item::Ping) continue;

        const auto now = Clock::now();
        if (now >= deadline) {
            MarkBroken();
            return csres_timeout;
        }
        // The cast cuts off fractions, so 0.4 ms left would become a wait of 0 and spin; adding 1
        // makes it 1 ms.
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - now).count() + 1;
        // With a pump the wait is at most 1 ms so that the callback runs often; without one, 100
        // ms slices are enough.
        const int slice =
            static_cast<int>(pump_ ? std::min<long long>(left, 1) : std::min<long long>(left, 100));
        const int r = WaitReadable(conn_.get(), slice);
        if (r < 0) {
            MarkBroken();
            return csres_linkdown;
        }
        if (r == 1) {
            const ssize_t n = ReadSome(conn_.get(), buf);
            if (n <= 0) {  // the reader program closed the link or died
                MarkBroken();
                return csres_linkdown;
            }
            parser_.Feed({buf, static_cast<std::size_t>(n)});
        }
        if (pump_) pump_();
    }
}

// The keep-alive thread is joined before the sockets are closed, so it cannot touch a closed
// connection. A second call, such as the destructor's after an explicit one, finds no thread to
// join.
std::int32_t tclientServerHelper::Shutdown() {
    StopKeepAlive();
    std::lock_guard lock(link_mu_);
    conn_.Reset();
    listener_.Reset();
    ok_conn_.Reset();
    command_conn_.Reset();
    return csres_ok;
}

void tclientServerHelper::MarkBroken() {
    broken_ = true;
}

void tclientServerHelper::StopKeepAlive() {
    {
        std::lock_guard lock(keepalive_mu_);
        // Set under the mutex so that the change cannot fall between the thread's test of the flag
        // and its sleep, which would lose the wake-up.
        keepalive_stop_ = true;
    }
    keepalive_cv_.notify_all();
    if (keepalive_.joinable()) keepalive_.join();
}

// Wakes every 100 ms, so with a keep-alive time of 5000 ms the "PING" leaves up to about 100 ms
// late. A broken link does not end the loop; it idles until StopKeepAlive.
void tclientServerHelper::KeepAliveLoop() {
    for (;;) {
        {
            std::unique_lock lock(keepalive_mu_);
            if (keepalive_cv_.wait_for(lock, milliseconds(100),
                                       [this] { return keepalive_stop_; })) {
                return;
            }
        }
        // A request in progress is traffic enough; try again later.
        std::unique_lock link(link_mu_, std::try_to_lock);
        // Going back to the timed wait keeps this from spinning, and not blocking on link_mu_ lets
        // a stop be noticed while a request is waiting for its reply.
        if (!link.owns_lock() || broken_ || !conn_.ok()) continue;

        // Take in the echoes of earlier keep-alives, and notice a reader program that is gone.
        std::uint8_t buf[256];
        while (WaitReadable(conn_.get(), 0) == 1) {
            const ssize_t n = ReadSome(conn_.get(), buf);
            if (n <= 0) {
                MarkBroken();
                break;
            }
            parser_.Feed({buf, static_cast<std::size_t>(n)});
            std::int32_t st = 0;
            std::vector<std::uint8_t> pl;
            ReplyParser::Item item;
            // No request can be under way while this thread holds link_mu_, so a reply found here
            // was never asked for and breaks the link, as a framing error does.
            while ((item = parser_.Next(st, pl)) == ReplyParser::Item::Ping) {
            }
            if (item != ReplyParser::Item::None) MarkBroken();
        }
        if (broken_) continue;

        // Requests also move last_send_, so a busy link sends no keep-alives.
        if (Clock::now() - last_send_ >= timings_.keepalive) {
            if (!SendAll(conn_.get(), AsBytes(kPing))) {
                MarkBroken();
                keepalive_failed_ = true;
            }
            last_send_ = Clock::now();
        }
    }
}

}  // namespace vdl::rec
