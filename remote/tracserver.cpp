#include "remote/tracserver.h"

#include <algorithm>
#include <set>

#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/finnish.h"
#include "platform/thread/mainthread.h"
#include "remote/parseremoterequest.h"

namespace vdl::remote {

namespace {

std::string CutServerName(const std::string& name) {
    const auto dash = name.find('-');
    return dash == std::string::npos ? name : name.substr(0, dash);
}

}  // namespace

std::string ListenErrorMessage(int port, const std::string& error) {
    return "Error listening on port  " + std::to_string(port) + "  Error is :  " + error;
}

std::string GuessingLine(const std::string& address, int wrong,
                         const vdl::platform::Clock::WallTime& now) {
    const auto local = vdl::platform::ToLocal(now);
    return vdl::platform::FormatShortTime(local) + "  " + vdl::platform::FormatShortDate(local) +
           " : Etäyhteys: väärä salasana " + std::to_string(wrong) +
           " kertaa peräkkäin osoitteesta " + address + ", vastauksia hidastetaan";
}

std::string ManyGuessersLine(int addresses, bool at_least,
                             const vdl::platform::Clock::WallTime& now) {
    const auto local = vdl::platform::ToLocal(now);
    return vdl::platform::FormatShortTime(local) + "  " + vdl::platform::FormatShortDate(local) +
           " : Etäyhteys: väärä salasana " + (at_least ? "vähintään " : "") +
           std::to_string(addresses) +
           " eri osoitteesta minuutin sisällä, vastauksia hidastetaan";
}

tracserver::tracserver(const ServerServices& services, const tracsettingsrec& settings)
    : services_(services),
      own_turns_(services.turns ? nullptr : std::make_unique<PasswordTurns>(*services.clock)),
      turns_(services.turns ? services.turns : own_turns_.get()),
      table_(*services.clock, settings.racmaxclients()) {
    env_.settings = settings;
    env_.server_name = CutServerName(settings.racservername());
    env_.table = &table_;
    env_.clock = services.clock;
    env_.hooks = services.hooks;
    env_.board = services.board;
    env_.pictures = &pictures_;
    env_.picture_handoffs = &picture_handoffs_;
}

tracserver::~tracserver() { Destroy(); }

std::string tracserver::Create(int port) {
    try {
        listener_.Listen(services_.listen_address, port);
    } catch (const std::exception& e) {
        return ListenErrorMessage(port, e.what());
    }
    services_.net->Call([this] { Attach(); });
    attached_ = true;  // main thread only
    return {};
}

void tracserver::Destroy() {
    if (!attached_) return;
    services_.net->Call([this] { Detach(); });
    // Requests still running answer into the void: their connections are gone.
    vdl::platform::MainThread::WaitServing([this] { return in_flight_.load() == 0; });
    attached_ = false;
}

void tracserver::Attach() {
    auto& loop = services_.net->NetLoop();
    listener_.Attach(loop, [this](vdl::platform::Fd fd, const std::string& a, int p) {
        Accepted(std::move(fd), a, p);
    });
    purge_timer_ = std::make_unique<vdl::platform::WorkerTimer>(loop);
    purge_timer_->SetInterval(static_cast<unsigned>(kPurgeInterval.count()));
    purge_timer_->OnTimer = [this] {
        table_.PurgeOne();
        ++purge_ticks_;
    };
}

void tracserver::Detach() {
    listener_.Close();
    purge_timer_.reset();
    for (auto& [serial, c] : connections_) GiveUpTurn(c);
    connections_.clear();
    waiting_.Clear();
    open_ = 0;
}

std::uint16_t tracserver::FreeId() const {
    std::set<std::uint16_t> used;
    for (const auto& [s, c] : connections_) used.insert(c.info.id);
    for (std::uint16_t id = 1; id <= kMaxConnectionId; ++id)
        if (!used.count(id)) return id;
    return 0;
}

int tracserver::PartialRequests() {
    int count = 0;
    services_.net->Call([&] {
        for (const auto& [serial, c] : connections_) count += c.arrival && c.arrival->Enabled();
    });
    return count;
}

bool tracserver::CloseLongestIdle() {
    // The checks the station makes next are spared: a check that has come to the front of the
    // line is made, never closed away for a newcomer that would only wait behind it.
    const auto next = turns_->Next();
    const auto longest = waiting_.Longest([&](std::uint64_t serial) {
        const auto it = connections_.find(serial);
        return it != connections_.end() && it->second.ticket != 0 &&
               std::binary_search(next.begin(), next.end(), it->second.ticket);
    });
    if (!longest) return false;
    Drop(*longest);
    return true;
}

void tracserver::Accepted(vdl::platform::Fd fd, const std::string& address, int port) {
    // A full table makes room: idle and slow connections cannot lock the viewers out.
    if (static_cast<int>(connections_.size()) >= kMaxConnections && !CloseLongestIdle())
        return;  // every one has a request running; fd closes here
    const std::uint64_t serial = next_serial_++;
    Connection& c = connections_[serial];
    c.info = {address, port, FreeId()};
    waiting_.Wait(serial);
    auto& loop = services_.net->NetLoop();
    c.socket = std::make_unique<vdl::platform::TcpServerConnection>(loop, std::move(fd));
    c.socket->OnData = [this, serial](std::span<const std::uint8_t> b) { DataIn(serial, b); };
    c.socket->OnClosed = [this, serial] { Drop(serial); };
    c.socket->OnDrained = [this, serial] { NextRequest(serial); };
    // However busy, a connection lives at most this long.
    c.life = std::make_unique<vdl::platform::WorkerTimer>(loop);
    c.life->SetInterval(static_cast<unsigned>(kConnectionLife.count()));
    c.life->OnTimer = [this, serial] { CloseConnection(serial); };
    open_ = static_cast<int>(connections_.size());
}

void tracserver::Drop(std::uint64_t serial) {
    waiting_.Leave(serial);
    const auto it = connections_.find(serial);
    if (it == connections_.end()) return;
    GiveUpTurn(it->second);
    connections_.erase(it);
    open_ = static_cast<int>(connections_.size());
}

void tracserver::CloseConnection(std::uint64_t serial) {
    auto it = connections_.find(serial);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    // A reply the client does not take is not waited for, nor a close it does not answer.
    if (c.socket->Queued() > 0 || c.socket->Closing()) {
        Drop(serial);
        return;
    }
    c.arrival.reset();
    c.held.reset();
    c.held_reply.reset();
    GiveUpTurn(c);
    c.life->SetInterval(static_cast<unsigned>(kDrainGrace.count()));
    c.socket->CloseAfterSend();
}

void tracserver::DataIn(std::uint64_t serial, std::span<const std::uint8_t> bytes) {
    auto it = connections_.find(serial);
    if (it == connections_.end()) return;
    if (Http()) it->second.http.Feed(bytes);
    else it->second.binary.Feed(bytes);
    NextRequest(serial);
}

void tracserver::WaitForRest(std::uint64_t serial, Connection& c) {
    c.socket->SetReading(true);
    const bool partial = (Http() ? c.http.Pending() : c.binary.Pending()) > 0;
    if (!partial) {
        if (c.arrival) c.arrival->SetEnabled(false);
        return;
    }
    // The clock runs from the request's first byte: later bytes do not restart it.
    if (!c.arrival) {
        c.arrival = std::make_unique<vdl::platform::WorkerTimer>(services_.net->NetLoop());
        c.arrival->SetInterval(static_cast<unsigned>(kRequestArrival.count()));
        c.arrival->OnTimer = [this, serial] { CloseConnection(serial); };
    } else {
        c.arrival->SetEnabled(true);
    }
}

void tracserver::NextRequest(std::uint64_t serial) {
    auto it = connections_.find(serial);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    // One reply at a time: the next request waits until the last reply is written.
    if (c.busy || c.socket->Closing() || c.socket->Queued() > 0) return;
    std::string text;
    const Cut cut = Http() ? c.http.Next(text) : c.binary.Next(text);
    if (cut == Cut::kNeedMore) {
        WaitForRest(serial, c);
        return;
    }
    if (c.arrival) c.arrival->SetEnabled(false);
    if (cut == Cut::kClose) {
        c.socket->CloseAfterSend();
        return;
    }
    std::unique_ptr<tmessagehandlerthread> request;
    if (Http()) {
        tremoterequestrec rec;
        ParsedExtras extras;
        // A complete text that is no request ends the connection at once, with no reply.
        if (!ParseRemoteRequest(text, rec, &extras)) {
            c.socket->CloseAfterSend();
            return;
        }
        c.close_after_reply = HttpWantsClose(text);
        request = std::make_unique<tmessagehandlerthread_httpreply>(
            env_, c.info, std::string(rec.bytes.begin(), rec.bytes.end()),
            extras.authpass_as_sent);
    } else {
        request = std::make_unique<tmessagehandlerthread>(env_, c.info, std::move(text));
    }
    Check(serial, std::move(request));
}

void tracserver::Check(std::uint64_t serial, std::unique_ptr<tmessagehandlerthread> request) {
    Connection& c = connections_.at(serial);
    // Nothing more is read meanwhile; the connection still counts as waiting, so a full table
    // may close it for a newcomer (giving up its turn).
    c.busy = true;
    c.socket->SetReading(false);
    const PasswordBackoff::Place place = turns_->Ask(c.info.address, services_.net->NetLoop(),
                                                     [this, serial] { TurnCame(serial); });
    c.paced = place.paced;
    if (place.ticket == 0) {
        Run(serial, std::move(request));
        return;
    }
    c.ticket = place.ticket;
    c.waiting = std::move(request);
    // A client that gives up waiting takes its check out of the line with it: its address's
    // next check keeps the place, and no turn goes to an answer nobody reads.
    c.socket->SetEndOnPeerClose(true);
}

void tracserver::TurnCame(std::uint64_t serial) {
    const auto it = connections_.find(serial);
    if (it == connections_.end() || !it->second.waiting) return;
    it->second.ticket = 0;
    it->second.socket->SetEndOnPeerClose(false);
    Run(serial, std::move(it->second.waiting));
}

void tracserver::GiveUpTurn(Connection& c) {
    turns_->Cancel(c.ticket);
    c.ticket = 0;
    c.waiting.reset();
}

void tracserver::Run(std::uint64_t serial, std::unique_ptr<tmessagehandlerthread> request) {
    Connection& c = connections_.at(serial);
    c.busy = true;
    waiting_.Leave(serial);
    c.socket->SetReading(false);
    ++in_flight_;
    ++requests_run_;
    auto shared = std::shared_ptr<tmessagehandlerthread>(std::move(request));
    services_.workers->Submit([this, serial, shared, address = c.info.address, paced = c.paced] {
        std::optional<RemoteReply> reply;
        try {
            reply = shared->HandleRequest();
        } catch (...) {
            reply.reset();
        }
        services_.net->Post([this, serial, address, paced, reply = std::move(reply)]() mutable {
            Finished(serial, address, paced, std::move(reply));
            --in_flight_;
            vdl::platform::MainThread::Wake();
        });
    });
}

void tracserver::Finished(std::uint64_t serial, const std::string& address, bool paced,
                          std::optional<RemoteReply> reply) {
    // What the check found counts even when its connection has gone meanwhile.
    std::optional<PasswordBackoff::Answer> answer;
    if (!reply || reply->password == PasswordCheck::kNone) {
        turns_->Unchecked(address, paced);
    } else {
        answer = reply->password == PasswordCheck::kRight ? turns_->Right(address, paced)
                                                          : turns_->Wrong(address, paced);
        const bool log = services_.hooks && services_.hooks->EventLog;
        if (log && answer->log_run)
            services_.hooks->EventLog(GuessingLine(address, answer->wrong, services_.clock->Now()));
        if (log && answer->many > 0)
            services_.hooks->EventLog(
                ManyGuessersLine(answer->many, answer->many_at_least, services_.clock->Now()));
    }
    if (connections_.find(serial) == connections_.end()) return;
    const auto now = services_.clock->Monotonic();
    if (answer && answer->at > now) {
        HoldBack(serial, std::move(*reply), answer->at - now);
        return;
    }
    Deliver(serial, std::move(reply));
}

void tracserver::HoldBack(std::uint64_t serial, RemoteReply reply, std::chrono::nanoseconds wait) {
    Connection& c = connections_.at(serial);
    // Nothing runs for it: a full table may close it for a newcomer. It stays busy, so its
    // next request is neither read nor started before this reply has gone.
    waiting_.Wait(serial);
    c.held_reply = std::move(reply);
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    c.held = std::make_unique<vdl::platform::WorkerTimer>(services_.net->NetLoop());
    c.held->SetInterval(static_cast<unsigned>(std::max<std::int64_t>(ms, 1)));
    c.held->OnTimer = [this, serial] {
        auto found = connections_.find(serial);
        if (found == connections_.end()) return;
        Connection& held = found->second;
        std::optional<RemoteReply> out = std::move(held.held_reply);
        held.held_reply.reset();
        held.held.reset();  // this timer: allowed inside its own callback
        if (out) Deliver(serial, std::move(out));
    };
}

void tracserver::Deliver(std::uint64_t serial, std::optional<RemoteReply> reply) {
    auto it = connections_.find(serial);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    c.busy = false;
    waiting_.Wait(serial);
    if (c.socket->Closing()) return;
    if (!reply) {
        c.socket->CloseAfterSend();
        return;
    }
    c.socket->Send(std::move(reply->head), std::move(reply->picture));
    if (connections_.find(serial) == connections_.end()) return;  // the send failed and closed
    if (c.close_after_reply) {
        c.socket->CloseAfterSend();
        return;
    }
    // A reply not yet written whole starts the next request once it is (OnDrained).
    NextRequest(serial);
}

}  // namespace vdl::remote
