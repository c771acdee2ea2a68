#include "alarms/failover/quietconnections.h"

#include <algorithm>

#include <QTimer>

namespace vdl::alarms {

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
    // Room is made among the waiting ones; answered connections are on their way out.
    while (static_cast<int>(waiting_.Size()) >= std::max(limit_, 1)) Close(*waiting_.Longest());
    const std::uint64_t key = ++next_key_;
    held_[key] = Held{socket, false};
    waiting_.Wait(key);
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
    // Bytes that arrived with the connection are read at once.
    if (socket->bytesAvailable() > 0) QTimer::singleShot(0, this, [this, key] { Read(key); });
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
