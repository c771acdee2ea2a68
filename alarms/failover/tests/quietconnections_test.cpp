// The held connections of the failover and liveness listeners: a full table closes the
// connection that has waited longest for its question, never the newcomer nor one already
// answered, and a question must arrive whole within the silence time of its first byte however
// its bytes trickle in. Clients are plain sockets of the test's own thread: the kernel completes
// their connect, and the listener accepts and reads as the test pumps Qt's events.
#include "alarms/failover/quietconnections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QTcpServer>

#include "alarms/failover/tests/rawpeer.h"

namespace {

using namespace vdl::alarms;
using namespace std::chrono_literals;
using vdl::alarms::test::Pump;

class QuietClient {
  public:
    // source: the loopback address the client connects from.
    explicit QuietClient(std::uint16_t port, const char* source = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &from.sin_addr);
        (void)!::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~QuietClient() { ::close(fd_); }
    QuietClient(const QuietClient&) = delete;
    QuietClient& operator=(const QuietClient&) = delete;

    bool Connected() const { return connected_; }
    void Send(const std::string& bytes) const {
        (void)!::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Reads what has come; true once the listener has closed (an end or a reset).
    bool Closed() {
        for (;;) {
            char buf[256];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                got_.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }
    const std::string& Got() {
        Closed();
        return got_;
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
    std::string got_;
};

// A listener whose question is anything with a "!": it answers "ok" and keeps the connection.
class QuietListener {
  public:
    QuietListener(int silence_ms, int limit)
        : held_(silence_ms, limit, [](QTcpSocket& s, const QByteArray& data) {
              if (!data.contains('!')) return false;
              s.write("ok");
              return true;
          }) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                held_.Admit(s);
                ++accepted_;
            }
        });
    }
    std::uint16_t Port() const { return server_.serverPort(); }
    int Accepted() const { return accepted_; }
    QuietConnections& Held() { return held_; }
    // A new client, once the listener has taken it.
    std::unique_ptr<QuietClient> Connect() {
        const int accepted = accepted_;
        auto c = std::make_unique<QuietClient>(Port());
        EXPECT_TRUE(c->Connected());
        EXPECT_TRUE(Pump([&] { return accepted_ > accepted; }));
        Pump([] { return false; }, 50ms);  // its first events
        return c;
    }

  private:
    QTcpServer server_;
    QuietConnections held_;
    int accepted_ = 0;
};

TEST(QuietConnections, AFullTableClosesTheLongestWaitingNeverTheNewOneNorAnAnsweredOne) {
    QuietListener l(30000, 2);
    auto a = l.Connect();
    auto b = l.Connect();
    // A trickled byte that completes no question does not move a connection back.
    a->Send("x");
    Pump([] { return false; }, 100ms);
    auto c = l.Connect();
    EXPECT_TRUE(Pump([&] { return a->Closed(); }));
    EXPECT_FALSE(b->Closed());
    EXPECT_FALSE(c->Closed());
    EXPECT_EQ(l.Held().Count(), 2);

    // c's question is answered: it no longer waits, so d finds room and e closes b.
    c->Send("!");
    EXPECT_TRUE(Pump([&] { return c->Got() == "ok"; }));
    auto d = l.Connect();
    EXPECT_FALSE(b->Closed());
    auto e = l.Connect();
    EXPECT_TRUE(Pump([&] { return b->Closed(); }));
    EXPECT_FALSE(c->Closed());
    EXPECT_FALSE(d->Closed());
    EXPECT_FALSE(e->Closed());
    EXPECT_EQ(l.Held().Waiting(), 2);
    e->Send("!");
    EXPECT_TRUE(Pump([&] { return e->Got() == "ok"; }));
}

TEST(QuietConnections, AQuestionMustArriveWholeWithinTheSilenceTimeOfItsFirstByte) {
    QuietListener l(1500, 16);
    auto silent = l.Connect();
    auto trickler = l.Connect();
    // The trickler says its first byte after a second: its time now runs from that byte.
    Pump([] { return false; }, 1000ms);
    const auto first_byte = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration lived{};
    bool closed = false;
    while (std::chrono::steady_clock::now() - first_byte < 8s) {
        trickler->Send("x");
        Pump([] { return false; }, 300ms);
        if (trickler->Closed()) {
            closed = true;
            lived = std::chrono::steady_clock::now() - first_byte;
            break;
        }
    }
    ASSERT_TRUE(closed) << "a byte every 300 ms kept the connection open";
    EXPECT_GE(lived, 1400ms);  // not at the silence time from its accept
    EXPECT_LE(lived, 5s);
    EXPECT_TRUE(silent->Closed());
    // A question that comes whole is answered.
    auto asker = l.Connect();
    asker->Send("x");
    asker->Send("!");
    EXPECT_TRUE(Pump([&] { return asker->Got() == "ok"; }));
    EXPECT_TRUE(Pump([&] { return l.Held().Waiting() == 0; }));
}

// A burst, as a client that reopens every closed connection at once makes one: the clients of
// a step connect (and some send) before the listener runs, so it accepts them all in one go.
// Whatever has come is read before anyone is closed, and the one closed is the longest waiting
// of the address holding the most waiting connections.
TEST(QuietConnections, ABurstClosesTheCrowdedAddressesOldestAndNoWholeQuestion) {
    constexpr const char* kPartner = "127.0.0.1";
    constexpr const char* kHolder = "127.0.0.77";
    constexpr const char* kOther = "127.0.0.78";
    struct Open {
        const char* source;
        std::string says;  // sent at once, before the listener runs
    };
    // Each step first sends to earlier clients, then opens its own ones, then runs the listener.
    struct Step {
        std::vector<std::pair<int, std::string>> sends;
        std::vector<Open> opens;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> answered;
        std::vector<int> closed;
    };
    const std::vector<Case> cases = {
        {"a question that came unread is answered, not closed as the longest waiting",
         {{{}, {{kPartner, ""}, {kPartner, ""}}}, {{{0, "!"}}, {{kPartner, ""}}}},
         {0},
         {}},
        {"a question that came with its connection is answered in the burst",
         {{{}, {{kPartner, "!"}, {kPartner, ""}, {kPartner, ""}}}},
         {0},
         {}},
        {"the address holding the most waiting loses its own oldest",
         {{{}, {{kPartner, ""}}}, {{}, {{kHolder, ""}, {kHolder, ""}, {kHolder, ""}}}},
         {},
         {1, 2}},
        {"between addresses holding as many, the longest waiting goes",
         {{{}, {{kPartner, ""}, {kHolder, ""}}}, {{}, {{kOther, ""}}}},
         {},
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuietListener l(30000, 2);
        std::vector<std::unique_ptr<QuietClient>> clients;
        for (const Step& step : c.steps) {
            for (const auto& [index, text] : step.sends) clients[index]->Send(text);
            for (const Open& o : step.opens) {
                clients.push_back(std::make_unique<QuietClient>(l.Port(), o.source));
                ASSERT_TRUE(clients.back()->Connected());
                if (!o.says.empty()) clients.back()->Send(o.says);
            }
            const int total = static_cast<int>(clients.size());
            ASSERT_TRUE(Pump([&] { return l.Accepted() == total; }));
            Pump([] { return false; }, 100ms);
        }
        std::vector<int> answered;
        std::vector<int> closed;
        for (int i = 0; i < static_cast<int>(clients.size()); ++i) {
            if (clients[static_cast<std::size_t>(i)]->Got() == "ok") answered.push_back(i);
            if (clients[static_cast<std::size_t>(i)]->Closed()) closed.push_back(i);
        }
        EXPECT_EQ(answered, c.answered);
        EXPECT_EQ(closed, c.closed);
    }
}

}  // namespace
