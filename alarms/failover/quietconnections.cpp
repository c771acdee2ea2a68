#include "alarms/failover/quietconnections.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace vdl::alarms {
namespace {

// The peer's address; an IPv4 peer of a dual-stack listener counts as its IPv4 address.
std::string SourceOf(const QTcpSocket& socket) {
    const QHostAddress peer = socket.peerAddress();
    bool v4 = false;
    const quint32 ip = peer.toIPv4Address(&v4);
    return (v4 ? QHostAddress(ip) : peer).toString().toStdString();
}

}  // namespace

QuietConnections::QuietConnections(int silence_ms, int limit, DataHandler on_data)
    : silence_ms_(silence_ms), limit_(limit), on_data_(std::move(on_data)) {}

QuietConnections::~QuietConnections() {
    CloseAll();
}

void QuietConnections::Close(std::uint64_t key) {
    const auto it = held_.find(key);
    if (it == held_.end()) return;
    QTcpSocket* socket = it->second.socket;
    held_.erase(it);
    waiting_.Leave(key);
    // Its signals end here: a late disconnected() or timer finds nothing to do.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void QuietConnections::Admit(QTcpSocket* socket) {
    if (!socket) return;
    const std::uint64_t key = ++next_key_;
    held_[key] = Held{socket, false};
    waiting_.Wait(key, SourceOf(*socket));
    socket->setParent(this);
    // One deadline: the silence time from the accept, moved once to the silence time from
    // the first byte. Later bytes leave it where it is.
    auto* deadline = new QTimer(socket);
    deadline->setObjectName("deadline");
    deadline->setSingleShot(true);
    deadline->setInterval(silence_ms_);
    QObject::connect(deadline, &QTimer::timeout, this, [this, key] { Close(key); });
    QObject::connect(socket, &QTcpSocket::readyRead, this, [this, key] { Read(key); });
    QObject::connect(socket, &QTcpSocket::disconnected, this, [this, key] { Close(key); });
    deadline->start();
    // Bytes that arrived with the connection are read now: a whole question is answered here.
    Pull(key);
    // One that ended while it waited to be admitted holds no place.
    if (socket->state() == QAbstractSocket::UnconnectedState) Close(key);
    MakeRoom();
}

void QuietConnections::AdmitPending(QTcpServer& server) {
    if (admitting_) return;
    admitting_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, listener = QPointer<QTcpServer>(&server)] {
            admitting_ = false;
            if (!listener) return;
            while (QTcpSocket* s = listener->nextPendingConnection()) Admit(s);
        },
        Qt::QueuedConnection);
}

void QuietConnections::Pull(std::uint64_t key) {
    const auto it = held_.find(key);
    if (it == held_.end()) return;
    QTcpSocket* socket = it->second.socket;
    // Qt may have read some already, before the connection was admitted.
    if (socket->bytesAvailable() > 0) {
        Read(key);
        if (held_.find(key) == held_.end()) return;
    }
    int pending = 0;
    if (::ioctl(static_cast<int>(socket->socketDescriptor()), FIONREAD, &pending) != 0 ||
        pending <= 0)
        return;
    // The bytes are there, so this does not wait: Qt reads them and its readyRead reaches
    // Read before this returns.
    socket->waitForReadyRead(0);
}

void QuietConnections::MakeRoom() {
    const auto limit = static_cast<std::size_t>(std::max(limit_, 1));
    if (waiting_.Size() <= limit) return;
    // Whatever has come is read before anyone is chosen: a connection whose question is whole
    // is answered and leaves the line instead of being closed.
    std::vector<std::uint64_t> keys;
    keys.reserve(held_.size());
    for (const auto& [key, held] : held_)
        if (waiting_.Waiting(key)) keys.push_back(key);
    for (const std::uint64_t key : keys) Pull(key);
    while (waiting_.Size() > limit) Close(*waiting_.Crowded());
}

void QuietConnections::Read(std::uint64_t key) {
    const auto it = held_.find(key);
    if (it == held_.end()) return;
    QTcpSocket* socket = it->second.socket;
    const QByteArray data = socket->readAll();
    if (data.isEmpty()) return;
    if (!it->second.heard) {
        it->second.heard = true;
        if (auto* deadline = socket->findChild<QTimer*>("deadline")) deadline->start();
    }
    if (!waiting_.Waiting(key)) return;  // answered: anything more is ignored
    if (on_data_ && on_data_(*socket, data)) waiting_.Leave(key);
}

void QuietConnections::CloseAll() {
    while (!held_.empty()) Close(held_.begin()->first);
}

}  // namespace vdl::alarms
