#pragma once
// The accepted connections of a listener that only answers short questions: a connection
// that stays silent for the silence time (10 s) is closed, and at most a limit (16) are held
// at a time; one more is closed as soon as it is accepted. A peer that connects and never
// speaks cannot hold a socket for ever, nor can many of them exhaust the station's sockets.
//
// Main thread.
#include <functional>

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>

namespace vdl::alarms {

class QuietConnections : public QObject {
  public:
    using DataHandler = std::function<void(QTcpSocket& socket, const QByteArray& data)>;

    QuietConnections(int silence_ms, int limit, DataHandler on_data);
    ~QuietConnections() override;

    // Takes an accepted socket over (it becomes this object's child). False, with the socket
    // closed, when the limit is reached.
    bool Admit(QTcpSocket* socket);
    int Count() const { return count_; }
    // Closes every held connection.
    void CloseAll();

  private:
    void Forget(QTcpSocket* socket);

    int silence_ms_;
    int limit_;
    DataHandler on_data_;
    int count_ = 0;
};

}  // namespace vdl::alarms
