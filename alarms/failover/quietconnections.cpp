#include "alarms/failover/quietconnections.h"

#include <QTimer>

namespace vdl::alarms {

QuietConnections::QuietConnections(int silence_ms, int limit, DataHandler on_data)
    : silence_ms_(silence_ms), limit_(limit), on_data_(std::move(on_data)) {}

QuietConnections::~QuietConnections() {
    CloseAll();
}

void QuietConnections::Forget(QTcpSocket* socket) {
    if (!socket->property("vdlHeld").toBool()) return;
    socket->setProperty("vdlHeld", false);
    --count_;
    socket->deleteLater();
}

bool QuietConnections::Admit(QTcpSocket* socket) {
    if (!socket) return false;
    if (count_ >= limit_) {
        socket->abort();
        socket->deleteLater();
        return false;
    }
    ++count_;
    socket->setParent(this);
    socket->setProperty("vdlHeld", true);
    auto* silence = new QTimer(socket);
    silence->setSingleShot(true);
    silence->setInterval(silence_ms_);
    QObject::connect(silence, &QTimer::timeout, socket, [this, socket] {
        socket->abort();
        Forget(socket);
    });
    auto read = [this, socket, silence] {
        silence->start();
        const QByteArray data = socket->readAll();
        if (!data.isEmpty() && on_data_) on_data_(*socket, data);
    };
    QObject::connect(socket, &QTcpSocket::readyRead, socket, read);
    QObject::connect(socket, &QTcpSocket::disconnected, socket,
                     [this, socket] { Forget(socket); });
    silence->start();
    // Bytes that arrived with the connection are read at once.
    if (socket->bytesAvailable() > 0) QTimer::singleShot(0, socket, read);
    return true;
}

void QuietConnections::CloseAll() {
    for (QTcpSocket* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        socket->abort();
        Forget(socket);
    }
}

}  // namespace vdl::alarms
