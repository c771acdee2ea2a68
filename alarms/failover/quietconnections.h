#pragma once
// The accepted connections of a listener that only answers short questions. A question must
// arrive whole within the silence time (10 s) of the connection's first byte, and a connection
// that says nothing is closed the silence time after it was accepted; bytes trickled in
// meanwhile do not move either time. At most a limit (16) wait for their question at once: one
// more does not refuse the newcomer but closes a waiting connection. Before choosing, every
// waiting connection's bytes that have come are read, so a whole question is answered and
// never closed to make room; the one closed is the longest waiting of the peer address that
// holds the most waiting connections. A peer that holds connections open, silent or trickling,
// and reopens every one closed at once, can neither keep a socket for ever nor push the
// partner's poll or a liveness probe out.
//
// Main thread.
#include <cstdint>
#include <functional>
#include <unordered_map>

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include "platform/net/waitingline.h"

namespace vdl::alarms {

class QuietConnections : public QObject {
  public:
    // Gets each read's bytes; true once the connection's question is whole and answered. From
    // then on the connection no longer waits and is not closed to make room.
    using DataHandler = std::function<bool(QTcpSocket& socket, const QByteArray& data)>;

    QuietConnections(int silence_ms, int limit, DataHandler on_data);
    ~QuietConnections() override;

    // Takes an accepted socket over (it becomes this object's child) and reads what came with
    // it. When more than `limit` connections then wait, room is made as above.
    void Admit(QTcpSocket* socket);
    // Admits every connection the listener has accepted, in the next pass of the event loop
    // (a call before then adds nothing). Qt's listener accepts until the system's queue is
    // empty or it holds 30 unadmitted; admitting them at once from its signal would keep it
    // accepting for as long as a peer reopens connections as fast as they are closed, and the
    // main thread would serve nothing else (not the partner's poll, nor a timer).
    void AdmitPending(QTcpServer& server);
    // Connections held: waiting ones and answered ones still closing.
    int Count() const { return static_cast<int>(held_.size()); }
    int Waiting() const { return static_cast<int>(waiting_.Size()); }
    // Closes every held connection.
    void CloseAll();

  private:
    void Read(std::uint64_t key);
    // Reads at once the bytes the system holds for the connection (Read gets them).
    void Pull(std::uint64_t key);
    void MakeRoom();
    void Close(std::uint64_t key);

    struct Held {
        QTcpSocket* socket = nullptr;
        bool heard = false;  // its first byte has come
    };

    int silence_ms_;
    int limit_;
    DataHandler on_data_;
    std::uint64_t next_key_ = 0;
    bool admitting_ = false;  // a pass that admits the listener's connections is queued
    std::unordered_map<std::uint64_t, Held> held_;
    vdl::platform::WaitingLine waiting_;
};

}  // namespace vdl::alarms
