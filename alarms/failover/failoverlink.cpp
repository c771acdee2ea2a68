/*
 * Runs both ends of the failover exchange over TCP and passes each outcome to the roles object,
 * whose steps go out through OnStep. As client, standbytimer_ starts a poll, the socket connects,
 * one request is written and the reply is gathered, while pingporttimer_ limits each wait. As
 * server, pingdaemon_ gathers a request per connection and answers it. client_ tells which socket
 * signals still matter, and stopped_ keeps late events from starting a new poll. LivenessPort is a
 * separate, simpler server that answers whatever data arrives.
 */
#include "alarms/failover/failoverlink.h"

#include <charconv>

#include <QHostAddress>

namespace vdl::alarms {
namespace {

// The system's queue of connections not yet accepted. Qt's default (50) is less than what one
// peer reopening its closed connections at once keeps queued, and a full queue drops the
// partner's connection attempt unseen; the system caps this at its own limit (somaxconn).
constexpr int kListenBacklog = 1024;

bool ListenOn(QTcpServer& server, const std::string& address, std::uint16_t port) {
    QHostAddress host = QHostAddress::Any;
    if (!address.empty() && !host.setAddress(QString::fromStdString(address))) return false;
    // Set before listen, because Qt uses the backlog size at the moment listening starts.
    server.setListenBacklogSize(kListenBacklog);
    return server.listen(host, port);
}

std::span<const std::uint8_t> Bytes(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

}  // namespace

std::uint16_t FailoverPortFromText(const std::string& text) {
    int port = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, port);
    // The whole text must be a number from 1 to 65535: "8080" gives 8080, while "", "80a", "0" and
    // "70000" give the default port.
    if (ec != std::errc() || ptr != end || port < 1 || port > 65535) return kDefaultFailoverPort;
    return static_cast<std::uint16_t>(port);
}

FailoverLink::FailoverLink(FailoverRoles& roles, FailoverLinkOptions options)
    : roles_(roles),
      options_(std::move(options)),
      connections_(options_.silence_ms, options_.connection_limit,
                   [this](QTcpSocket& s, const QByteArray& d) { return pingdaemonDataIn(s, d); }) {
    // Both timers are single-shot, so each further poll happens only when some path starts
    // standbytimer_ again.
    standbytimer_.setSingleShot(true);
    standbytimer_.setInterval(options_.poll_ms);
    pingporttimer_.setSingleShot(true);
    pingporttimer_.setInterval(options_.answer_ms);
    connect(&standbytimer_, &QTimer::timeout, this, [this] { standbytimerTimer(); });
    connect(&pingporttimer_, &QTimer::timeout, this, [this] { pingporttimerTimer(); });
    connect(&pingdaemon_, &QTcpServer::newConnection, this,
            [this] { connections_.AdmitPending(pingdaemon_); });
    connect(&pingport_, &QTcpSocket::connected, this, [this] {
        if (client_ == Client::kConnecting) pingportConnected(0);
    });
    connect(&pingport_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // ConnectionRefusedError is 0 in Qt; adding one keeps a refused connection apart from
        // status 0, which pingportConnected takes as success.
        if (client_ == Client::kConnecting) pingportConnected(static_cast<int>(e) + 1);
    });
    connect(&pingport_, &QTcpSocket::readyRead, this,
            [this] { pingportDataIn(pingport_.readAll()); });
    connect(&pingport_, &QTcpSocket::disconnected, this, [this] {
        // A partner that closed after part of a reply sent no reply: polling goes on. One
        // that closed without a word is left to the answer timer.
        if (client_ == Client::kWaiting && reply_.Size() > 0) ReplyEnded();
    });
}

FailoverLink::~FailoverLink() {
    // Set before the abort, so a disconnected signal raised by it cannot start the poll timer.
    stopped_ = true;
    pingport_.abort();
}

bool FailoverLink::Start() {
    stopped_ = false;
    const bool listening = ListenOn(pingdaemon_, options_.listen_address, options_.port);
    // Polling starts even when listening failed; the result tells the caller only about the
    // listening side.
    standbytimer_.start();
    return listening;
}

void FailoverLink::Stop() {
    stopped_ = true;
    standbytimer_.stop();
    pingporttimer_.stop();
    CloseClient();
}

void FailoverLink::Carry(const FailoverStep& step) {
    // The poll timer is stopped before OnStep runs, so a start made by the callback would stay in
    // effect.
    if (step.action == FailoverAction::kBecomeOnline ||
        step.action == FailoverAction::kInitiateFailover)
        standbytimer_.stop();
    if (OnStep) OnStep(step);
}

void FailoverLink::CloseClient() {
    // The state goes idle before the abort, which can emit disconnected at once; still in
    // kWaiting, a partial reply would then run ReplyEnded.
    client_ = Client::kIdle;
    pingport_.abort();
}

void FailoverLink::standbytimerTimer() {
    standbytimer_.stop();
    if (stopped_ || !roles_.PollDue()) return;
    // The old connection and its partial reply are dropped first, so bytes of an earlier poll
    // cannot mix into this one. The state and the timer are set before connectToHost, so its
    // signals find kConnecting.
    CloseClient();
    reply_ = FailoverAccumulator();
    client_ = Client::kConnecting;
    pingporttimer_.start();
    pingport_.connectToHost(QString::fromStdString(options_.partner), options_.port);
}

void FailoverLink::pingportConnected(int status) {
    // Connecting and waiting for the reply each get the full answer_ms: the timer stops here and
    // starts anew before the request is written.
    pingporttimer_.stop();
    if (stopped_) return;
    if (status != 0) {
        CloseClient();
        Carry(roles_.ConnectFailed());
        return;
    }
    client_ = Client::kWaiting;
    const tfailoverrec request = roles_.BuildRequest();
    pingporttimer_.start();
    pingport_.write(reinterpret_cast<const char*>(request.bytes.data()),
                    static_cast<qint64>(request.bytes.size()));
}

// Covers both a connection attempt that does not finish and a partner that connects but sends no
// complete reply; both reach the roles as NoAnswer.
void FailoverLink::pingporttimerTimer() {
    pingporttimer_.stop();
    if (stopped_) return;
    CloseClient();
    Carry(roles_.NoAnswer());
}

void FailoverLink::pingportDataIn(const QByteArray& data) {
    if (stopped_ || client_ != Client::kWaiting) return;
    const auto message = reply_.Add(Bytes(data));
    if (!message && !reply_.Overflowed()) return;  // more of the reply is on its way
    // Here the reply is either complete or too long. One that is too long is not reported to the
    // roles; it only leads to another poll.
    pingporttimer_.stop();
    CloseClient();
    if (!message) {
        standbytimer_.start();
        return;
    }
    const FailoverStep step = roles_.Reply(*message);
    Carry(step);
    // OnStep ran inside Carry and may have called Stop, so stopped_ is checked again.
    if (step.poll_again && !stopped_) standbytimer_.start();
}

// A reply cut short is neither a failure nor an answer: no role method is called, and polling
// continues after poll_ms.
void FailoverLink::ReplyEnded() {
    pingporttimer_.stop();
    CloseClient();
    if (!stopped_) standbytimer_.start();
}

bool FailoverLink::pingdaemonDataIn(QTcpSocket& connection, const QByteArray& data) {
    // Each connection has its own accumulator, keyed by the socket's address. The entry goes when
    // the socket is destroyed, because a later socket at the same address would otherwise inherit
    // its bytes.
    auto [it, fresh] = requests_.try_emplace(&connection);
    if (fresh) {
        connect(&connection, &QObject::destroyed, this,
                [this](QObject* gone) { requests_.erase(gone); });
    }
    const auto message = it->second.Add(Bytes(data));
    // Anything but one whole request is ignored; the connection stays until its time is up.
    if (!message) return false;
    const auto answer = roles_.Request(*message);
    if (!answer) return false;
    connection.write(reinterpret_cast<const char*>(answer->reply.bytes.data()),
                     static_cast<qint64>(answer->reply.bytes.size()));
    // disconnectFromHost lets the queued reply go out before closing, where abort would discard
    // it. The reply is queued before Carry, so the callback cannot hold it back.
    connection.disconnectFromHost();
    Carry(answer->step);
    return true;
}

LivenessPort::LivenessPort(int silence_ms, int connection_limit)
    : connections_(silence_ms, connection_limit, [this](QTcpSocket& s, const QByteArray&) {
          pingdDataIn(s);
          return true;
      }) {
    connect(&pingd_, &QTcpServer::newConnection, this, [this] { pingdConnectionRequest(); });
}

bool LivenessPort::Listen(const std::string& address, std::uint16_t port) {
    return ListenOn(pingd_, address, port);
}

void LivenessPort::pingdConnectionRequest() {
    connections_.AdmitPending(pingd_);
}

void LivenessPort::pingdDataIn(QTcpSocket& connection) {
    // The mark sits on the socket itself, so data arriving in several reads still gets one answer.
    if (connection.property("vdlAnswered").toBool()) return;
    connection.setProperty("vdlAnswered", true);
    connection.write(kLivenessAnswer);
    connection.disconnectFromHost();
}

}  // namespace vdl::alarms
