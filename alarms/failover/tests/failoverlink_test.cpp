// The failover sockets on loopback: two links decide their roles, a partner that dies or
// hangs is taken over, and a raw peer sees the listener answer only a whole request. The
// liveness port answers any byte with "HTTP 1.0/OK" and closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "alarms/failover/failoverlink.h"
#include "testing/localpeers.h"

namespace {

using namespace vdl::alarms;
using namespace std::chrono_literals;

bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// A raw TCP client run on its own thread, so the listener under test keeps serving.
struct RawPeer {
    // Sends the parts with a pause between them, then reads until the peer closes or the
    // wait ends. Returns what was read and whether the peer closed.
    static std::pair<std::string, bool> Talk(std::uint16_t port,
                                             const std::vector<std::string>& parts,
                                             std::chrono::milliseconds wait) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return {"", false};
        }
        for (const auto& p : parts) {
            (void)!::write(fd, p.data(), p.size());
            std::this_thread::sleep_for(100ms);
        }
        std::string got;
        bool closed = false;
        const auto end = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < end) {
            pollfd pfd{fd, POLLIN, 0};
            if (::poll(&pfd, 1, 50) <= 0) continue;
            char buf[256];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) {
                closed = true;
                break;
            }
            got.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return {got, closed};
    }
};

std::pair<std::string, bool> TalkWhilePumping(std::uint16_t port, std::vector<std::string> parts,
                                              std::chrono::milliseconds wait) {
    std::pair<std::string, bool> result;
    std::atomic<bool> done = false;  // read by the pumping main thread
    std::thread t([&] {
        result = RawPeer::Talk(port, parts, wait);
        done = true;
    });
    Pump([&] { return done.load(); }, wait + 10s);
    t.join();
    return result;
}

std::string Bytes(const tfailoverrec& r) {
    return std::string(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
}

FailoverLinkOptions Fast(std::uint16_t own, std::uint16_t partner_port) {
    FailoverLinkOptions o;
    o.partner = "127.0.0.1";
    o.port = own;
    o.listen_address = "127.0.0.1";
    o.poll_ms = 100;
    o.answer_ms = 800;
    o.silence_ms = 1500;
    (void)partner_port;
    return o;
}

struct Side {
    Side(const std::string& name, FailoverLinkOptions o) : roles(name, kRoleUndecided),
                                                          link(roles, std::move(o)) {
        link.OnStep = [this](const FailoverStep& s) {
            if (s.action != FailoverAction::kNone) actions.push_back(s.action);
        };
    }
    FailoverRoles roles;
    FailoverLink link;
    std::vector<FailoverAction> actions;
};

TEST(FailoverLink, PortTextFallsBackTo8800) {
    EXPECT_EQ(FailoverPortFromText("9100"), 9100);
    for (const char* bad : {"", "88x", "-1", "0", "70000", " 9100"})
        EXPECT_EQ(FailoverPortFromText(bad), 8800) << bad;
}

// The two links listen on one port of two loopback addresses, each asking the other's.
TEST(FailoverLink, TwoLinksEndWithTheGreaterNameOnlineAndTheOtherTakesOver) {
    const auto port = static_cast<std::uint16_t>(vdl::testing::FreeLocalPort());
    auto oa = Fast(port, port);
    oa.listen_address = "127.0.21.1";
    oa.partner = "127.0.21.2";
    auto ob = oa;
    ob.listen_address = "127.0.21.2";
    ob.partner = "127.0.21.1";
    Side alpha("alpha", oa);
    auto beta = std::make_unique<Side>("beta", ob);
    ASSERT_TRUE(alpha.link.Start());
    ASSERT_TRUE(beta->link.Start());
    ASSERT_TRUE(Pump([&] {
        return alpha.roles.Role() == kRoleStandby && beta->roles.Role() == kRoleOnline;
    }));
    // The STANDBY side keeps asking and stays.
    const auto seen = alpha.actions.size();
    Pump([] { return false; }, 600ms);
    EXPECT_EQ(alpha.roles.Role(), kRoleStandby);
    EXPECT_EQ(alpha.actions.size(), seen);
    EXPECT_EQ(beta->actions, std::vector<FailoverAction>{FailoverAction::kBecomeOnline});

    beta.reset();  // the ONLINE side is gone: connections are refused
    ASSERT_TRUE(Pump([&] { return alpha.roles.Role() == kRoleOnline; }));
    EXPECT_EQ(alpha.actions.back(), FailoverAction::kInitiateFailover);
    // ONLINE polls no more.
    EXPECT_FALSE(alpha.link.standbytimer().isActive());
}

TEST(FailoverLink, StopEndsPollingSoNoTakeoverFollows) {
    const auto port = static_cast<std::uint16_t>(vdl::testing::FreeLocalPort());
    auto o = Fast(port, port);
    o.listen_address = "127.0.22.1";
    o.partner = "127.0.22.2";  // nobody there: an undecided link would go ONLINE
    Side alone("alpha", o);
    alone.link.Start();
    alone.link.Stop();
    Pump([] { return false; }, 500ms);
    EXPECT_EQ(alone.roles.Role(), kRoleUndecided);
    EXPECT_TRUE(alone.actions.empty());
}

TEST(FailoverLink, ListenerAnswersOnlyAWholeRequest) {
    const auto port = static_cast<std::uint16_t>(vdl::testing::FreeLocalPort());
    auto o = Fast(port, 0);
    o.partner = "127.0.0.1";
    // Twice the second for which a partial request is kept open below, so a loaded machine's
    // slow connect does not let the silence time run out inside it.
    o.silence_ms = 3000;
    FailoverRoles roles("beta", kRoleOnline);
    FailoverLink link(roles, o);
    ASSERT_TRUE(link.Start());
    link.standbytimer().stop();  // ONLINE does not poll anyway

    const std::string request = Bytes(FailoverRoles("alpha", kRoleUndecided).BuildRequest());
    {  // in two writes: answered and closed
        const auto [got, closed] =
            TalkWhilePumping(port, {request.substr(0, 30), request.substr(30)}, 3s);
        ASSERT_EQ(got.size(), 88u);
        const auto reply = tfailoverrec::FromBytes(
            std::span(reinterpret_cast<const std::uint8_t*>(got.data()), got.size()));
        EXPECT_EQ(reply->Kind(), kFailoverReplyKind);
        EXPECT_EQ(reply->ReplierName(), "beta");
        EXPECT_EQ(reply->ReplierRole(), kRoleOnline);
        EXPECT_TRUE(closed);
    }
    for (const std::string& bad : {request.substr(0, 87), request + "x"}) {
        const auto [got, closed] = TalkWhilePumping(port, {bad}, 1s);
        EXPECT_EQ(got, "") << bad.size();
        EXPECT_FALSE(closed) << bad.size();
    }
    {  // a silent connection is closed after the silence time
        const auto [got, closed] = TalkWhilePumping(port, {}, 6s);
        EXPECT_EQ(got, "");
        EXPECT_TRUE(closed);
    }
    EXPECT_EQ(roles.Role(), kRoleOnline);
}

TEST(LivenessPort, AnyByteGetsTheFixedAnswerAndAClose) {
    LivenessPort pingd(1500, 2);
    const auto port = static_cast<std::uint16_t>(vdl::testing::FreeLocalPort());
    ASSERT_TRUE(pingd.Listen("127.0.0.1", port));
    const auto [got, closed] = TalkWhilePumping(port, {"x"}, 3s);
    EXPECT_EQ(got, "HTTP 1.0/OK");
    EXPECT_TRUE(closed);
}

}  // namespace
