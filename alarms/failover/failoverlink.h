#pragma once
// The sockets and timers of failover: the listener that answers the partner (pingdaemon), the
// client that asks it every 2 s (pingport) with its 4 s answer timer, and the liveness port
// (pingd, 23175). They stay thin: every outcome is decided by FailoverRoles and carried out by
// the owner through OnStep. Messages are gathered over TCP reads on both sides.
//
// Main thread.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "alarms/failover/failoveraccumulator.h"
#include "alarms/failover/failoverroles.h"
#include "alarms/failover/quietconnections.h"

namespace vdl::alarms {

inline constexpr std::uint16_t kDefaultFailoverPort = 8800;
inline constexpr std::uint16_t kLivenessPort = 23175;
inline constexpr const char* kLivenessAnswer = "HTTP 1.0/OK";

// The failover port text: a decimal number of 1..65535, else 8800.
std::uint16_t FailoverPortFromText(const std::string& text);

struct FailoverLinkOptions {
    std::string partner;         // host name or address
    std::uint16_t port = kDefaultFailoverPort;
    std::string listen_address;  // "" for every interface
    int poll_ms = 2000;
    int answer_ms = 4000;
    // A request must arrive whole within this time of its first byte.
    int silence_ms = 10000;
    // Connections waiting for their request at once; one more closes the longest waiting.
    int connection_limit = 16;
};

class FailoverLink : public QObject {
  public:
    FailoverLink(FailoverRoles& roles, FailoverLinkOptions options);
    ~FailoverLink() override;

    // What a role change asks of the station.
    std::function<void(const FailoverStep&)> OnStep;

    // Listens and starts polling. False when the listener could not start (polling runs
    // anyway: the partner may still answer).
    bool Start();
    // The close has begun: the timers stop and the client's events no longer act.
    void Stop();

    // The handlers, as the station names them.
    void standbytimerTimer();
    void pingporttimerTimer();
    void pingportConnected(int status);
    void pingportDataIn(const QByteArray& data);
    // True when the connection's request was whole and is answered.
    bool pingdaemonDataIn(QTcpSocket& connection, const QByteArray& data);

    QTimer& standbytimer() { return standbytimer_; }
    QTimer& pingporttimer() { return pingporttimer_; }
    std::uint16_t ListenPort() const { return pingdaemon_.serverPort(); }

  private:
    enum class Client { kIdle, kConnecting, kWaiting };
    void Carry(const FailoverStep& step);
    void CloseClient();
    void ReplyEnded();

    FailoverRoles& roles_;
    FailoverLinkOptions options_;
    QTcpServer pingdaemon_;
    QTcpSocket pingport_;
    QTimer standbytimer_;
    QTimer pingporttimer_;
    QuietConnections connections_;
    FailoverAccumulator reply_;
    // The request gathered on each of the listener's connections.
    std::unordered_map<const QObject*, FailoverAccumulator> requests_;
    Client client_ = Client::kIdle;
    bool stopped_ = false;
};

// The liveness port: any data gets "HTTP 1.0/OK" and the connection closes. Every connection is
// accepted; held ones cannot keep a probe out (see QuietConnections).
class LivenessPort : public QObject {
  public:
    explicit LivenessPort(int silence_ms = 10000, int connection_limit = 16);
    // False when the port cannot be bound (another station holds it); ListenError tells why.
    bool Listen(const std::string& address, std::uint16_t port = kLivenessPort);
    std::string ListenError() const { return pingd_.errorString().toStdString(); }
    void pingdConnectionRequest();
    void pingdDataIn(QTcpSocket& connection);
    std::uint16_t Port() const { return pingd_.serverPort(); }

  private:
    QTcpServer pingd_;
    QuietConnections connections_;
};

}  // namespace vdl::alarms
