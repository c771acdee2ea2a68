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
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "alarms/failover/failoverlink.h"
#include "alarms/failover/tests/rawpeer.h"
#include "testing/connectionholder.h"
#include "testing/localpeers.h"

namespace {

using namespace vdl::alarms;
using namespace vdl::alarms::test;
using namespace std::chrono_literals;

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

// Peers on other addresses hold 16 and 64 connections on two liveness ports at the station's
// own limits, each silent for 3 s and then sending a byte (so it is answered, closed and comes
// back): over their 40 s every probe is still answered.
TEST(LivenessPortHeld, SixteenAndSixtyFourHeldConnectionsKeepNoProbeOut) {
    constexpr int kCounts[2] = {16, 64};
    LivenessPort pingd[2];
    std::uint16_t ports[2];
    std::vector<std::future<bool>> holders;
    std::vector<std::unique_ptr<vdl::testing::ConnectionHolder>> held;
    for (int k = 0; k < 2; ++k) {
        ports[k] = static_cast<std::uint16_t>(vdl::testing::FreeLocalPort());
        ASSERT_TRUE(pingd[k].Listen("127.0.0.1", ports[k]));
        held.push_back(std::make_unique<vdl::testing::ConnectionHolder>(
            "127.0.25." + std::to_string(3 + k), "127.0.0.1", ports[k], kCounts[k], 40s));
        ASSERT_TRUE(held.back()->Started());
        holders.push_back(
            std::async(std::launch::async, [h = held.back().get()] { return h->Finish(90s); }));
    }
    // One probe a second on each port from this thread's own peer thread, until both end.
    std::atomic<bool> stop = false;
    std::atomic<bool> probed = false;
    std::atomic<int> sent[2] = {0, 0};
    std::atomic<int> answered[2] = {0, 0};
    std::thread prober([&] {
        while (!stop) {
            for (int k = 0; k < 2; ++k) {
                const auto [got, closed] = RawPeer::Talk(ports[k], {"x"}, 5s);
                ++sent[k];
                answered[k] += got == kLivenessAnswer && closed;
            }
            std::this_thread::sleep_for(1s);
        }
        probed = true;
    });
    const auto ended = [&] {
        for (auto& h : holders)
            if (h.wait_for(0s) != std::future_status::ready) return false;
        return true;
    };
    EXPECT_TRUE(Pump(ended, 120s));
    stop = true;
    Pump([&] { return probed.load(); }, 30s);
    prober.join();
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(kCounts[k]);
        EXPECT_TRUE(holders[static_cast<std::size_t>(k)].get()) << held[k]->Output();
        EXPECT_TRUE(held[k]->HeldAll()) << held[k]->Output();
        EXPECT_GE(sent[k].load(), 20);
        EXPECT_EQ(answered[k].load(), sent[k].load());
    }
}

}  // namespace
