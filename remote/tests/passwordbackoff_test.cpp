// Password guessing is slowed per address: the table of answer times on its own, then both
// servers over loopback, where a held-back 802 waits on a timer while everyone else is served,
// and a guesser on many connections gets at most 10 answers a second and one events-log line.
#include "remote/passwordbackoff.h"

#include <poll.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/helpers/terrorlog.h"
#include "remote/tests/remoteclient.h"
#include "remote/tracserver.h"
#include "testing/fakeclock.h"
#include "testing/temphome.h"

namespace vdl::remote {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;
using test::BinaryRequest;
using test::Client;
using test::ReadStatus;

PasswordBackoff::TimePoint At(Ms t) {
    return PasswordBackoff::TimePoint{} + 1h + t;
}

// One connection guessing: each guess is sent the moment the answer before it came.
std::vector<Ms> GuessInTurn(PasswordBackoff& b, const std::string& address, int guesses,
                            PasswordBackoff::TimePoint& now) {
    std::vector<Ms> waits;
    for (int i = 0; i < guesses; ++i) {
        const auto answer = b.Wrong(address, now);
        waits.push_back(std::chrono::duration_cast<Ms>(answer.at - now));
        now = answer.at;
    }
    return waits;
}

TEST(PasswordBackoff, WrongAnswersComeLaterAndLaterAndAtMostTenASecondPerAddress) {
    PasswordBackoff one;
    auto now = At(0ms);
    const std::vector<Ms> expected = {0ms,   100ms, 200ms, 300ms,  400ms,  500ms,  600ms,
                                      700ms, 800ms, 900ms, 1000ms, 1000ms, 1000ms, 1000ms};
    EXPECT_EQ(GuessInTurn(one, "127.0.0.5", 14, now), expected);

    // Fifty guesses at one instant, as fifty connections send them: the answers leave 100 ms
    // apart, however short their own delay.
    PasswordBackoff many;
    PasswordBackoff::TimePoint last{};
    for (int i = 0; i < 50; ++i) {
        const auto at = many.Wrong("127.0.0.6", At(0ms)).at;
        if (i > 0) {
            EXPECT_EQ(at - last, 100ms) << i;
        }
        last = at;
    }
    // Another address is not slowed by it.
    EXPECT_EQ(many.Wrong("127.0.0.7", At(0ms)).at, At(0ms));
}

TEST(PasswordBackoff, ARightPasswordStartsTheDelaysAgainButKeepsTheSpacing) {
    PasswordBackoff b;
    auto now = At(0ms);
    EXPECT_EQ(GuessInTurn(b, "127.0.0.5", 8, now).back(), 700ms);
    b.Right("127.0.0.5");
    // At once after the right one: only the spacing from the last wrong answer.
    EXPECT_EQ(b.Wrong("127.0.0.5", now).at - now, 100ms);
    // A mistake a while later is answered at once.
    b.Right("127.0.0.5");
    now += 5s;
    EXPECT_EQ(b.Wrong("127.0.0.5", now).at, now);
}

TEST(PasswordBackoff, OneLogLinePerRunAndARunEndsAfterAQuietMinute) {
    PasswordBackoff b;
    auto now = At(0ms);
    int lines = 0;
    int logged_at = 0;
    for (int i = 1; i <= 30; ++i) {
        const auto answer = b.Wrong("127.0.0.5", now);
        if (answer.log_run) {
            ++lines;
            logged_at = answer.wrong;
        }
        // A viewer behind the same address keeps using the right password meanwhile.
        if (i % 7 == 0) b.Right("127.0.0.5");
        now = answer.at;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(logged_at, PasswordBackoff::kLoggedAt);
    EXPECT_FALSE(b.Wrong("127.0.0.8", now).log_run);  // a single mistake is no run

    // A minute without a wrong password ends the run: the address is forgotten and a new run
    // gets its own line.
    now += 61s;
    EXPECT_EQ(b.Wrong("127.0.0.5", now).at, now);
    EXPECT_EQ(b.Size(), 1u);  // 127.0.0.8 went too
    for (int i = 2; i <= PasswordBackoff::kLoggedAt; ++i) {
        const auto answer = b.Wrong("127.0.0.5", now);
        EXPECT_EQ(answer.log_run, i == PasswordBackoff::kLoggedAt) << i;
        now = answer.at;
    }
}

TEST(PasswordBackoff, TheTableOfAddressesIsBounded) {
    PasswordBackoff b;
    const std::size_t over = PasswordBackoff::kMaxAddresses + 10;
    for (std::size_t i = 0; i < over; ++i) {
        const std::string address = "10." + std::to_string(i / 65536) + "." +
                                    std::to_string(i / 256 % 256) + "." + std::to_string(i % 256);
        b.Wrong(address, At(Ms(static_cast<int>(i))));
        b.Wrong(address, At(Ms(static_cast<int>(i))));
    }
    EXPECT_EQ(b.Size(), PasswordBackoff::kMaxAddresses);
    // The address wrong longest ago went first; the latest is still slowed.
    const auto now = At(Ms(static_cast<int>(over)));
    EXPECT_EQ(b.Wrong("10.0.0.0", now).at, now);
    EXPECT_GT(b.Wrong("10.0.16.9", now).at, now);
}

// ---- Both servers ------------------------------------------------------------------------

// The binary form's client id is the sender's address: one id from two addresses is refused.
std::string GuessRequest(bool http, const std::string& pass, const std::string& from) {
    return http ? "GET /kmi_ping?authpass=" + pass + "& HTTP/1.1\r\nHost: x\r\n\r\n"
                : BinaryRequest(kCmdPing, from, pass);
}

// Something has come to read within `wait`.
bool ReplyWaiting(const Client& c, Ms wait) {
    pollfd p{c.fd(), POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
}

class GuessServers : public vdl::testing::TempHome {
  protected:
    void Start(vdl::platform::Clock& clock) {
        events_.SetFileName((Home() / "events.txt").string());
        events_.Enabled = 1;
        hooks_.EventLog = [this](const std::string& line) { events_.Add(line); };
        net_ = std::make_unique<RemoteNetThread>(clock);
        net_->Resume();
        workers_ = std::make_unique<RequestWorkers>(4);
        tracsettingsrec settings;
        settings.set_allowrac(true);
        settings.set_racmaxclients(32);
        settings.set_rap("Secret");
        // One table for both servers, as the station has it.
        const ServerServices s{&clock,  net_.get(),  workers_.get(), &hooks_,
                               &board_, "127.0.0.1", &backoff_};
        binary_ = std::make_unique<tracserver>(s, settings);
        ASSERT_EQ(binary_->Create(0), "");
        http_ = std::make_unique<trachttpserver>(s, settings);
        ASSERT_EQ(http_->Create(0), "");
    }
    void TearDown() override {
        binary_.reset();
        http_.reset();
        if (workers_) workers_->Stop();
        if (net_) net_->Stop();
        TempHome::TearDown();
    }
    int Port(bool http) const { return http ? http_->Port() : binary_->Port(); }
    std::vector<std::string> EventLines() const {
        std::ifstream in(Home() / "events.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    vdl::testing::FakeClock fake_clock_;  // outlives the network thread
    vdl::engine::terrorlog events_;
    RemoteHooks hooks_;
    FrameBoard board_;
    PasswordBackoff backoff_;
    std::unique_ptr<RemoteNetThread> net_;
    std::unique_ptr<RequestWorkers> workers_;
    std::unique_ptr<tracserver> binary_;
    std::unique_ptr<trachttpserver> http_;
};

// On a clock that moves only when told: the second wrong answer waits for its 100 ms, and
// until then the network thread serves the right password at once, from another address and
// from the guesser's own.
TEST_F(GuessServers, AHeldBackAnswerWaitsOnATimerWhileOthersAreServed) {
    vdl::testing::FakeClock& clock = fake_clock_;
    Start(clock);
    for (const bool http : {false, true}) {
        SCOPED_TRACE(http ? "http" : "binary");
        const char* guesser = http ? "127.0.0.6" : "127.0.0.5";
        Client g(Port(http), guesser);
        g.Send(GuessRequest(http, "wrong", guesser));
        EXPECT_EQ(ReadStatus(g, http), RemoteStatusBadPassword);  // the first at once
        g.Send(GuessRequest(http, "wrong", guesser));
        EXPECT_FALSE(ReplyWaiting(g, 300ms));
        for (const char* from : {"127.0.0.7", guesser}) {
            Client viewer(Port(http), from);
            for (int i = 0; i < 3; ++i) {
                viewer.Send(GuessRequest(http, "Secret", from));
                EXPECT_EQ(ReadStatus(viewer, http), RemoteStatusOk) << from;
            }
        }
        EXPECT_FALSE(ReplyWaiting(g, 0ms));
        clock.Advance(100ms);
        net_->Kick();
        EXPECT_EQ(ReadStatus(g, http), RemoteStatusBadPassword);
        // The connection goes on: its next request is read once the held answer has gone.
        g.Send(GuessRequest(http, "Secret", guesser));
        EXPECT_EQ(ReadStatus(g, http), RemoteStatusOk);
    }
}

// Real time: 20 connections from one address guess as fast as they are answered, over each
// form, while a viewer from another address asks with the right password. Over a 3 s window
// each guesser gets at most 31 answers, the viewer is served at its own pace, and each
// guessing address has exactly one line in events.txt.
TEST_F(GuessServers, GuessersGetAtMostTenAnswersASecondAndOneEventsLine) {
    Start(vdl::platform::SystemClock());
    constexpr auto kWindow = 3s;
    constexpr int kConnections = 20;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + kWindow;
    std::atomic<int> answered[2] = {0, 0};
    std::atomic<int> viewer_served = 0;
    std::atomic<int> unexpected = 0;
    std::vector<std::thread> threads;
    for (const bool http : {false, true}) {
        for (int i = 0; i < kConnections; ++i) {
            threads.emplace_back([&, http] {
                const char* from = http ? "127.0.0.6" : "127.0.0.5";
                Client c(Port(http), from);
                while (std::chrono::steady_clock::now() < end) {
                    c.Send(GuessRequest(http, "guess", from));
                    const auto status = ReadStatus(c, http);
                    if (status != RemoteStatusBadPassword) ++unexpected;
                    if (status == 0) return;
                    if (std::chrono::steady_clock::now() <= end) ++answered[http];
                }
            });
        }
    }
    threads.emplace_back([&] {
        Client binary(Port(false), "127.0.0.7");
        Client http(Port(true), "127.0.0.7");
        while (std::chrono::steady_clock::now() < end) {
            for (const bool h : {false, true}) {
                h ? http.Send(GuessRequest(true, "Secret", "127.0.0.7"))
                  : binary.Send(GuessRequest(false, "Secret", "127.0.0.7"));
                if (ReadStatus(h ? http : binary, h) == RemoteStatusOk)
                    ++viewer_served;
                else
                    ++unexpected;
            }
        }
    });
    for (auto& t : threads) t.join();

    const int most = 10 * static_cast<int>(kWindow.count()) + 1;
    for (const bool http : {false, true}) {
        SCOPED_TRACE(http ? "http" : "binary");
        EXPECT_LE(answered[http].load(), most);
        EXPECT_GE(answered[http].load(), 3);  // slowed, not refused
    }
    EXPECT_EQ(unexpected.load(), 0);
    // More than any slowed client could have had.
    EXPECT_GT(viewer_served.load(), most);

    const auto lines = EventLines();
    ASSERT_EQ(lines.size(), 2u) << (lines.empty() ? "" : lines[0]);
    for (const char* address : {"127.0.0.5", "127.0.0.6"}) {
        int count = 0;
        for (const auto& line : lines)
            count += line.find(std::string("osoitteesta ") + address + ",") != std::string::npos;
        EXPECT_EQ(count, 1) << address;
    }
}

}  // namespace
}  // namespace vdl::remote
