// Password guessing stays slow however it is asked: the turns of password checks on their own
// (per address, for the whole station, trusted viewers, the events-log lines), then both
// servers over loopback, where a guessing address's next check waits right or wrong, a guesser
// that takes silence for "wrong" learns nothing sooner, many addresses get at most 100 answers
// a second while a viewer keeps its pace, and a waiting check leaves with its connection.
#include "remote/passwordbackoff.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/helpers/terrorlog.h"
#include "platform/thread/mainthread.h"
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

// How long after At(0ms) t is.
Ms Since(PasswordBackoff::TimePoint t) {
    return std::chrono::duration_cast<Ms>(t - At(0ms));
}

// Makes the check asked for at `now`: at once, or at its turn (moving `now` there). The wait.
Ms MakeCheck(PasswordBackoff& b, const std::string& address, PasswordBackoff::TimePoint& now) {
    const auto asked = now;
    const auto place = b.Ask(address, now);
    if (place.ticket != 0) {
        const auto next = b.NextDue();
        if (!next) return Ms(-1);
        now = std::max(now, *next);
        const auto due = b.Due(now);
        if (std::find(due.begin(), due.end(), place.ticket) == due.end()) return Ms(-1);
    }
    return std::chrono::duration_cast<Ms>(now - asked);
}

// One connection guessing: each guess is sent the moment the answer before it came.
std::vector<Ms> GuessInTurn(PasswordBackoff& b, const std::string& address, int guesses,
                            PasswordBackoff::TimePoint& now) {
    std::vector<Ms> waits;
    for (int i = 0; i < guesses; ++i) {
        waits.push_back(MakeCheck(b, address, now));
        EXPECT_EQ(b.Wrong(address, now, true).at, now);  // answered as soon as made
    }
    return waits;
}

TEST(PasswordBackoff, ChecksOfAGuessingAddressWaitLongerAndLongerAtMostTenASecond) {
    PasswordBackoff one;
    auto now = At(0ms);
    const std::vector<Ms> expected = {0ms,   100ms, 200ms, 300ms,  400ms,  500ms,  600ms,
                                      700ms, 800ms, 900ms, 1000ms, 1000ms, 1000ms, 1000ms};
    EXPECT_EQ(GuessInTurn(one, "127.0.0.5", 14, now), expected);

    // Fifty checks asked at one instant, as fifty connections send them: they are made 100 ms
    // apart, and only the first at once.
    PasswordBackoff many;
    std::vector<PasswordBackoff::Ticket> tickets;
    EXPECT_EQ(many.Ask("127.0.0.6", At(0ms)).ticket, 0u);
    for (int i = 1; i < 50; ++i) tickets.push_back(many.Ask("127.0.0.6", At(0ms)).ticket);
    many.Wrong("127.0.0.6", At(0ms), true);
    std::vector<PasswordBackoff::Ticket> made;
    for (int t = 0; t <= 5000; t += 10) {
        const auto due = many.Due(At(Ms(t)));
        if (!due.empty()) {
            EXPECT_EQ(due.size(), 1u) << t;
            EXPECT_EQ(t % 100, 0) << t;
            made.insert(made.end(), due.begin(), due.end());
        }
    }
    EXPECT_EQ(made, tickets);  // oldest first
    // Another address is not held by it.
    EXPECT_EQ(many.Ask("127.0.0.7", At(5000ms)).ticket, 0u);
}

// A guesser that takes silence for "wrong" learns nothing: while its address is in a run the
// right password waits for the same turn a wrong one would have, and is then served and
// trusted; the next wrong one from it starts a new run at once.
TEST(PasswordBackoff, ARightPasswordWaitsTheSameTurnAndThenStartsTheDelaysAgain) {
    PasswordBackoff b;
    auto now = At(0ms);
    EXPECT_EQ(GuessInTurn(b, "127.0.0.5", 8, now).back(), 700ms);
    EXPECT_FALSE(b.Trusted("127.0.0.5"));
    EXPECT_EQ(MakeCheck(b, "127.0.0.5", now), 800ms);  // the right one
    EXPECT_EQ(b.Right("127.0.0.5", now, true).at, now);
    EXPECT_TRUE(b.Trusted("127.0.0.5"));
    // Trusted: made at once, answered at once.
    EXPECT_EQ(b.Ask("127.0.0.5", now).ticket, 0u);
    EXPECT_EQ(b.Right("127.0.0.5", now, false).at, now);
    // A wrong one made at once still keeps the spacing of the run before, and ends the trust.
    const auto wrong = b.Wrong("127.0.0.5", now, false);
    EXPECT_EQ(wrong.at - now, 100ms);
    EXPECT_EQ(wrong.wrong, 1);
    EXPECT_FALSE(b.Trusted("127.0.0.5"));
    // A check made at once for a trusted address that guessed wrong meanwhile (over another
    // connection) is answered at the turn too, right or wrong.
    PasswordBackoff c;
    now = At(0ms);
    MakeCheck(c, "127.0.0.8", now);
    c.Right("127.0.0.8", now, true);
    EXPECT_EQ(c.Ask("127.0.0.8", now).ticket, 0u);  // the viewer's check
    EXPECT_EQ(c.Ask("127.0.0.8", now).ticket, 0u);  // the guesser's, behind the same address
    EXPECT_EQ(c.Wrong("127.0.0.8", now, false).at, now + 100ms);
    EXPECT_EQ(c.Right("127.0.0.8", now, false).at, now + 200ms);
}

TEST(PasswordBackoff, AtMostAHundredChecksASecondForTheStationButTrustedViewersGoAtOnce) {
    PasswordBackoff b;
    auto now = At(0ms);
    MakeCheck(b, "127.0.0.7", now);
    b.Right("127.0.0.7", now, true);
    // 5,000 addresses ask at once, and the 4,096-address table cannot hold them all.
    std::vector<PasswordBackoff::Ticket> waiting;
    int at_once = 0;
    for (int i = 0; i < 5000; ++i) {
        const std::string address =
            "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
        const auto place = b.Ask(address, now);
        if (place.ticket == 0)
            ++at_once;
        else
            waiting.push_back(place.ticket);
        EXPECT_TRUE(place.paced);
    }
    EXPECT_EQ(at_once + 1, PasswordBackoff::kStationPerSecond);
    // The viewer's first check took one of the first second's turns.
    std::vector<int> per_second = {at_once + 1, 0, 0, 0};
    for (int t = 10; t < 4000; t += 10) {
        per_second[static_cast<std::size_t>(t / 1000)] += static_cast<int>(b.Due(At(Ms(t))).size());
        // The viewer is not queued behind them.
        EXPECT_EQ(b.Ask("127.0.0.7", At(Ms(t))).ticket, 0u);
    }
    EXPECT_EQ(per_second, std::vector<int>(4, PasswordBackoff::kStationPerSecond));
    // A connection that goes leaves the line: the rest move up.
    for (auto it = waiting.begin() + 300; it != waiting.end(); ++it) b.Cancel(*it, At(4000ms));
    EXPECT_EQ(b.Waiting(), 0u);
    EXPECT_FALSE(b.NextDue());
}

TEST(PasswordBackoff, ARunGetsOneLineAndManyGuessingAddressesOneLineAMinute) {
    PasswordBackoff b;
    auto now = At(0ms);
    int lines = 0;
    int logged_at = 0;
    for (int i = 1; i <= 30; ++i) {
        MakeCheck(b, "127.0.0.5", now);
        const auto answer = b.Wrong("127.0.0.5", now, true);
        if (answer.log_run) {
            ++lines;
            logged_at = answer.wrong;
        }
        EXPECT_EQ(answer.many, 0);
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(logged_at, PasswordBackoff::kLoggedAt);

    // A minute without seeing it ends the run: a new run gets its own line.
    now += 61s;
    for (int i = 1; i <= PasswordBackoff::kLoggedAt; ++i) {
        MakeCheck(b, "127.0.0.5", now);
        EXPECT_EQ(b.Wrong("127.0.0.5", now, true).log_run, i == PasswordBackoff::kLoggedAt) << i;
    }

    // One wrong password each from many addresses, four a second: one line for the station
    // when the 20th starts its run, then none before a minute has passed.
    PasswordBackoff station;
    std::vector<int> many_at;
    for (int i = 1; i <= 300; ++i) {
        const std::string address =
            "127.2." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
        MakeCheck(station, address, now);
        const auto answer = station.Wrong(address, now, true);
        EXPECT_FALSE(answer.log_run);
        if (answer.many > 0) many_at.push_back(i);
        now += 250ms;
    }
    EXPECT_EQ(many_at, (std::vector<int>{PasswordBackoff::kManyAddresses,
                                         PasswordBackoff::kManyAddresses + 240}));
}

TEST(PasswordBackoff, TheTablesOfAddressesAreBounded) {
    PasswordBackoff b;
    const std::size_t over = PasswordBackoff::kMaxAddresses + 10;
    auto now = At(0ms);
    for (std::size_t i = 0; i < over; ++i) {
        const std::string address = "10." + std::to_string(i / 65536) + "." +
                                    std::to_string(i / 256 % 256) + "." + std::to_string(i % 256);
        MakeCheck(b, address, now);
        b.Wrong(address, now, true);
    }
    EXPECT_EQ(b.Size(), PasswordBackoff::kMaxAddresses);
    // The address seen longest ago went first; the latest still waits.
    now += 2s;
    EXPECT_EQ(b.Ask("10.0.0.0", now).ticket, 0u);
    EXPECT_NE(b.Ask("10.0.16.9", now).ticket, 0u);
}

// A request that ends before its password is looked at gives its turn back, unless its
// address is in a run.
TEST(PasswordBackoff, ARequestRefusedBeforeThePasswordGivesItsTurnBack) {
    PasswordBackoff b;
    const auto now = At(0ms);
    EXPECT_EQ(b.Ask("127.0.0.2", now).ticket, 0u);
    const auto second = b.Ask("127.0.0.2", now).ticket;
    EXPECT_NE(second, 0u);
    b.Unchecked("127.0.0.2", true);
    EXPECT_EQ(b.Due(now), std::vector<PasswordBackoff::Ticket>{second});
    b.Wrong("127.0.0.2", now, true);
    EXPECT_NE(b.Ask("127.0.0.2", now).ticket, 0u);
    b.Unchecked("127.0.0.2", true);
    EXPECT_TRUE(b.Due(now).empty());
}

// A trusted address sends 400 passwords at once; 200 are checked while it is still trusted
// (made at once), one of them right, the rest wrong, and the other 200 wait on its own line.
// Its answers leave 100 ms apart at its own turns (the right one no sooner than a wrong one
// would have), and they hold back only that address: half a second later a new address is
// checked at once, and the station still makes at most 100 checks a second for the rest.
TEST(PasswordBackoff, ATrustedAddressesBurstHoldsBackOnlyItself) {
    PasswordBackoff b;
    auto now = At(0ms);
    const std::string burst = "127.0.0.9";
    MakeCheck(b, burst, now);
    b.Right(burst, now, true);
    std::vector<PasswordBackoff::TimePoint> station = {now};  // checks made for untrusted
    for (int i = 0; i < 200; ++i) {
        const auto place = b.Ask(burst, now);
        EXPECT_EQ(place.ticket, 0u);
        EXPECT_FALSE(place.paced);
    }
    for (int i = 0; i < 200; ++i) {
        const auto answer = i == 100 ? b.Right(burst, now, false) : b.Wrong(burst, now, false);
        EXPECT_EQ(answer.at, now + Ms(100 * (i + 1))) << i;
    }
    EXPECT_FALSE(b.Trusted(burst));
    for (int i = 0; i < 200; ++i) EXPECT_NE(b.Ask(burst, now).ticket, 0u);

    now += 500ms;
    const auto newcomer = b.Ask("127.0.6.1", now);
    EXPECT_EQ(newcomer.ticket, 0u);
    station.push_back(now);
    std::vector<PasswordBackoff::Ticket> guessers;
    for (int i = 0; i < 300; ++i) {
        const auto place =
            b.Ask("127.7." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1), now);
        if (place.ticket == 0)
            station.push_back(now);
        else
            guessers.push_back(place.ticket);
    }
    std::size_t made = 300 - guessers.size();
    for (int t = 510; t <= 5000; t += 10) {
        const auto due = b.Due(At(Ms(t)));
        for (const auto ticket : due) {
            EXPECT_NE(std::find(guessers.begin(), guessers.end(), ticket), guessers.end())
                << "the burst's own line waits for its turns, " << t << " ms";
            station.push_back(At(Ms(t)));
        }
        made += due.size();
    }
    EXPECT_EQ(made, 300u);
    for (std::size_t i = PasswordBackoff::kStationPerSecond; i < station.size(); ++i)
        EXPECT_GE(station[i] - station[i - PasswordBackoff::kStationPerSecond], 1s) << i;
}

// A viewer and a guesser behind one address (one NAT): the address is trusted, the guesser's
// first wrong password (made at once) ends the trust, and 20 more checks wait on the address's
// line. Whichever of them hold the viewer's right password, the trust each regains releases
// none of the rest sooner: they are made one by one at the address's own turns, 100 ms apart,
// and the right ones are answered when wrong ones in their places would have been.
TEST(PasswordBackoff, RegainedTrustReleasesNoBacklogOfItsAddress) {
    constexpr int kWaiting = 20;
    const std::string shared = "127.0.0.9";
    // The times the answers leave, the first made at once, with the waiting checks at `right`
    // holding the right password.
    const auto answers = [&](const std::vector<int>& right) {
        PasswordBackoff b;
        auto now = At(0ms);
        MakeCheck(b, shared, now);
        b.Right(shared, now, true);
        EXPECT_EQ(b.Ask(shared, now).ticket, 0u);
        std::vector<Ms> at = {Since(b.Wrong(shared, now, false).at)};
        std::vector<PasswordBackoff::Ticket> tickets;
        for (int i = 0; i < kWaiting; ++i) tickets.push_back(b.Ask(shared, now).ticket);
        for (int turns = 0; turns < 2 * kWaiting && b.NextDue(); ++turns) {
            now = std::max(now, *b.NextDue());
            for (const auto ticket : b.Due(now)) {
                const auto i = std::find(tickets.begin(), tickets.end(), ticket) - tickets.begin();
                const bool is_right = std::count(right.begin(), right.end(), i) > 0;
                const auto answer =
                    is_right ? b.Right(shared, now, true) : b.Wrong(shared, now, true);
                EXPECT_EQ(b.Trusted(shared), is_right);
                at.push_back(Since(answer.at));
            }
        }
        EXPECT_EQ(b.Waiting(), 0u);
        return at;
    };
    const auto all_wrong = answers({});
    ASSERT_EQ(all_wrong.size(), static_cast<std::size_t>(kWaiting + 1));
    for (const std::vector<int>& right :
         {std::vector<int>{}, std::vector<int>{0}, std::vector<int>{3}, std::vector<int>{3, 4},
          std::vector<int>{0, 5, 10, 19}, std::vector<int>{3, 7, 11, 15, 19}}) {
        SCOPED_TRACE(::testing::PrintToString(right));
        const auto at = answers(right);
        ASSERT_EQ(at.size(), all_wrong.size());
        std::vector<Ms> gaps;
        for (std::size_t i = 1; i < at.size(); ++i) gaps.push_back(at[i] - at[i - 1]);
        EXPECT_GE(*std::min_element(gaps.begin(), gaps.end()), PasswordBackoff::kSpacing)
            << ::testing::PrintToString(gaps);
        for (const int i : right)
            EXPECT_EQ(at[static_cast<std::size_t>(i) + 1],
                      all_wrong[static_cast<std::size_t>(i) + 1])
                << i;
    }
}

// A check that leaves the line unmade (its connection closed) leaves its place to its address's
// next check, ahead of those asked after it; the checks the station makes next are named, up
// to a second's worth, in the line's order.
TEST(PasswordBackoff, ACheckClosedAwayKeepsItsPlaceForItsAddress) {
    PasswordBackoff b;
    const auto name = [](const char* net, int i) {
        return std::string(net) + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    };
    for (int i = 0; i < PasswordBackoff::kStationPerSecond; ++i)
        EXPECT_EQ(b.Ask(name("127.3.", i), At(0ms)).ticket, 0u);
    std::vector<PasswordBackoff::Ticket> early;
    for (int i = 0; i < 150; ++i) early.push_back(b.Ask(name("127.4.", i), At(10ms)).ticket);
    const auto first = b.Ask("127.0.6.1", At(20ms)).ticket;
    EXPECT_EQ(b.Next(At(20ms)),
              std::vector<PasswordBackoff::Ticket>(early.begin(), early.begin() + 100));
    b.Cancel(first, At(30ms));
    std::vector<PasswordBackoff::Ticket> later;
    for (int i = 0; i < 100; ++i) later.push_back(b.Ask(name("127.5.", i), At(40ms)).ticket);
    const auto again = b.Ask("127.0.6.1", At(50ms)).ticket;
    for (std::size_t i = 0; i < 100; ++i) b.Cancel(early[i], At(60ms));
    auto expected = std::vector<PasswordBackoff::Ticket>(early.begin() + 100, early.end());
    expected.push_back(again);
    expected.insert(expected.end(), later.begin(), later.begin() + 49);
    EXPECT_EQ(b.Next(At(60ms)), expected);
    EXPECT_EQ(b.Due(At(1000ms)), expected);

    // An address that comes round again only after 4,096 others have left the line unmade has
    // lost its place, as each of a flood of thousands of addresses does.
    PasswordBackoff flood;
    for (int i = 0; i < PasswordBackoff::kStationPerSecond; ++i)
        flood.Ask(name("127.3.", i), At(0ms));
    flood.Cancel(flood.Ask("127.0.6.1", At(10ms)).ticket, At(10ms));
    for (std::size_t i = 0; i < PasswordBackoff::kMaxAddresses; ++i)
        flood.Cancel(flood.Ask(name("127.4.", static_cast<int>(i)), At(20ms)).ticket, At(20ms));
    const auto other = flood.Ask("127.0.7.1", At(30ms)).ticket;
    const auto late = flood.Ask("127.0.6.1", At(40ms)).ticket;
    EXPECT_EQ(flood.Next(At(40ms)), (std::vector<PasswordBackoff::Ticket>{other, late}));
}

// The station's line of many guessing addresses counts every address that gave a wrong
// password within the minute, also past the 4,096 addresses the table of runs keeps; past the
// bound of its own count it says "at least".
TEST(PasswordBackoff, TheManyAddressesCountIsNeverBelowTheAddressesThatGuessed) {
    PasswordBackoff b;
    auto now = At(0ms);
    constexpr int kAddresses = 5000;
    std::vector<std::pair<PasswordBackoff::TimePoint, int>> guessed;  // when, which address
    std::vector<std::pair<int, int>> lines;                           // counted, true count
    for (int i = 0; i < 7500; ++i) {
        const int a = i % kAddresses;
        const std::string address =
            "127.1." + std::to_string(a / 250) + "." + std::to_string(a % 250 + 1);
        MakeCheck(b, address, now);
        const auto answer = b.Wrong(address, now, true);
        guessed.emplace_back(now, a);
        if (answer.many == 0) continue;
        EXPECT_FALSE(answer.many_at_least);
        std::vector<bool> seen(kAddresses);
        int truth = 0;
        for (const auto& [when, who] : guessed)
            if (now - when <= PasswordBackoff::kManyWindow &&
                !seen[static_cast<std::size_t>(who)]) {
                seen[static_cast<std::size_t>(who)] = true;
                ++truth;
            }
        lines.emplace_back(answer.many, truth);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              std::make_pair(PasswordBackoff::kManyAddresses, PasswordBackoff::kManyAddresses));
    EXPECT_EQ(lines[1], std::make_pair(kAddresses, kAddresses));

    // More addresses within a minute than the count keeps: the next line says "at least".
    PasswordBackoff over;
    const auto ten = [](std::size_t i) {
        return "10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." +
               std::to_string(i % 256);
    };
    for (int i = 0; i < PasswordBackoff::kManyAddresses; ++i)
        EXPECT_EQ(over.Wrong("11.0.0." + std::to_string(i), At(0ms), true).many,
                  i + 1 == PasswordBackoff::kManyAddresses ? PasswordBackoff::kManyAddresses : 0);
    for (std::size_t i = 0; i < PasswordBackoff::kMaxGuessing + 10; ++i)
        EXPECT_EQ(over.Wrong(ten(i), At(1s) + 3ms * static_cast<int>(i), true).many, 0) << i;
    const auto line = over.Wrong("11.0.1.1", At(60500ms), true);
    EXPECT_TRUE(line.many_at_least);
    EXPECT_EQ(static_cast<std::size_t>(line.many), PasswordBackoff::kMaxGuessing);
    EXPECT_NE(ManyGuessersLine(line.many, line.many_at_least, vdl::platform::Clock::WallTime{})
                  .find(" : Etäyhteys: väärä salasana vähintään " + std::to_string(line.many) +
                        " eri osoitteesta minuutin sisällä, vastauksia hidastetaan"),
              std::string::npos);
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
        turns_ = std::make_unique<PasswordTurns>(clock);
        const ServerServices s{&clock,  net_.get(),  workers_.get(), &hooks_,
                               &board_, "127.0.0.1", turns_.get()};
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
    std::unique_ptr<PasswordTurns> turns_;  // outlives the servers
    std::unique_ptr<RemoteNetThread> net_;
    std::unique_ptr<RequestWorkers> workers_;
    std::unique_ptr<tracserver> binary_;
    std::unique_ptr<trachttpserver> http_;
};

// On a clock that moves only when told: after a wrong password the next check of the address
// waits for its 100 ms even when it is the right password, so its silence says nothing; until
// then the network thread serves a viewer from another address at once.
TEST_F(GuessServers, TheNextCheckOfAGuessingAddressWaitsRightOrWrongWhileOthersAreServed) {
    vdl::testing::FakeClock& clock = fake_clock_;
    Start(clock);
    for (const bool http : {false, true}) {
        SCOPED_TRACE(http ? "http" : "binary");
        const char* guesser = http ? "127.0.0.6" : "127.0.0.5";
        Client g(Port(http), guesser);
        g.Send(GuessRequest(http, "wrong", guesser));
        EXPECT_EQ(ReadStatus(g, http), RemoteStatusBadPassword);  // the first at once
        g.Send(GuessRequest(http, "Secret", guesser));
        EXPECT_FALSE(ReplyWaiting(g, 300ms));
        Client viewer(Port(http), "127.0.0.7");
        for (int i = 0; i < 3; ++i) {
            viewer.Send(GuessRequest(http, "Secret", "127.0.0.7"));
            EXPECT_EQ(ReadStatus(viewer, http), RemoteStatusOk);
        }
        EXPECT_FALSE(ReplyWaiting(g, 0ms));
        clock.Advance(100ms);
        net_->Kick();
        EXPECT_EQ(ReadStatus(g, http), RemoteStatusOk);
        // Right: the address is trusted again and served at once.
        g.Send(GuessRequest(http, "Secret", guesser));
        EXPECT_EQ(ReadStatus(g, http), RemoteStatusOk);
    }
}

// Checks waiting for their turn are their connections' own requests: a full server closes the
// connection that has waited longest for a newcomer, and its check leaves the line with it.
TEST_F(GuessServers, AWaitingCheckCountsAsWaitingAndLeavesWithItsConnection) {
    vdl::testing::FakeClock& clock = fake_clock_;
    Start(clock);
    const auto waiting = [&] {
        std::size_t n = 0;
        net_->Call([&] { n = turns_->Backoff().Waiting(); });
        return n;
    };
    const auto settle = [&](auto done) {
        return vdl::platform::MainThread::WaitServing(done, std::chrono::seconds(20));
    };
    for (const auto& [from, pass, status] :
         {std::tuple{"127.0.0.7", "Secret", RemoteStatusOk},
          std::tuple{"127.0.0.5", "wrong", RemoteStatusBadPassword}}) {
        Client c(Port(false), from);
        c.Send(GuessRequest(false, pass, from));
        ASSERT_EQ(ReadStatus(c, false), status) << from;
    }
    ASSERT_TRUE(settle([&] { return binary_->OpenConnections() == 0; }));
    std::vector<std::unique_ptr<Client>> guessers;
    for (int i = 0; i < kMaxConnections; ++i) {
        guessers.push_back(std::make_unique<Client>(Port(false), "127.0.0.5"));
        guessers.back()->Send(GuessRequest(false, "guess", "127.0.0.5"));
        // One at a time, so the first is the one waiting longest.
        ASSERT_TRUE(settle([&] { return waiting() == guessers.size(); })) << i;
    }
    Client viewer(Port(false), "127.0.0.7");
    viewer.Send(GuessRequest(false, "Secret", "127.0.0.7"));
    EXPECT_EQ(ReadStatus(viewer, false), RemoteStatusOk);
    EXPECT_TRUE(guessers.front()->SeesClose());
    EXPECT_EQ(waiting(), static_cast<std::size_t>(kMaxConnections - 1));
    EXPECT_EQ(binary_->OpenConnections(), kMaxConnections);
    // A client that gives up waiting (closes its side) takes its check out of the line too.
    guessers.back().reset();
    EXPECT_TRUE(settle([&] { return waiting() == static_cast<std::size_t>(kMaxConnections - 2); }))
        << waiting();
    EXPECT_TRUE(settle([&] { return binary_->OpenConnections() == kMaxConnections - 1; }));
}

// One guess per connection, given up after 20 ms without a reply, as a guesser that takes
// silence for "wrong" does. waited: how long this thread really waited (a loaded machine may
// wake it well after its 20 ms, when a reply due later has come).
enum class Guess { kSilent, kWrong, kRight, kFailed };
Guess GuessOnce(int port, bool http, const std::string& from, const std::string& pass,
                Ms* waited = nullptr) {
    Client c(port, from.c_str());
    if (!c.Connected()) return Guess::kFailed;
    c.Send(GuessRequest(http, pass, from));
    const auto sent = std::chrono::steady_clock::now();
    const bool replied = ReplyWaiting(c, 20ms);
    if (waited) *waited = std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - sent);
    if (!replied) return Guess::kSilent;
    switch (ReadStatus(c, http)) {
        case RemoteStatusOk:
            return Guess::kRight;
        case RemoteStatusBadPassword:
            return Guess::kWrong;
        default:
            return Guess::kFailed;
    }
}

// Real time: the password is the 20th guess. A guesser on each form that moves on after 20 ms
// of silence would find it in well under a second if silence meant "wrong"; it hears at most
// 10 answers a second, and so has not found it after 1.5 s.
TEST_F(GuessServers, AGuesserThatTakesSilenceForWrongLearnsAtMostTenAnswersASecond) {
    Start(vdl::platform::SystemClock());
    constexpr auto kWindow = 1500ms;
    const auto end = std::chrono::steady_clock::now() + kWindow;
    std::atomic<int> heard[2] = {0, 0};
    std::atomic<int> found[2] = {0, 0};
    std::atomic<int> failed = 0;
    std::vector<std::thread> threads;
    for (const bool http : {false, true}) {
        threads.emplace_back([&, http] {
            const std::string from = http ? "127.0.0.6" : "127.0.0.5";
            for (int i = 0; std::chrono::steady_clock::now() < end; i = (i + 1) % 20) {
                const std::string pass = i == 19 ? "Secret" : "guess" + std::to_string(i);
                Ms waited{0};
                const Guess g = GuessOnce(Port(http), http, from, pass, &waited);
                // Woken long after its 20 ms (a loaded machine), this thread stood for a patient
                // guesser, which may rightly hear its check at its turn, 100 ms or more later.
                if (waited > 50ms) continue;
                heard[http] += g == Guess::kWrong || g == Guess::kRight;
                found[http] += g == Guess::kRight;
                failed += g == Guess::kFailed;
            }
        });
    }
    for (auto& t : threads) t.join();
    for (const bool http : {false, true}) {
        SCOPED_TRACE(http ? "http" : "binary");
        EXPECT_LE(heard[http].load(), 1 + 10 * 3 / 2);
        EXPECT_EQ(found[http].load(), 0);
        // Slowed, not refused: asked patiently, the right password is served at its turn.
        const char* from = http ? "127.0.0.6" : "127.0.0.5";
        Client patient(Port(http), from);
        patient.Send(GuessRequest(http, "Secret", from));
        ASSERT_TRUE(ReplyWaiting(patient, 2s));
        EXPECT_EQ(ReadStatus(patient, http), RemoteStatusOk);
    }
    EXPECT_EQ(failed.load(), 0);
}

// Real time: 5,000 addresses of 127.0.0.0/8 take turns guessing over both forms, each guess on
// a connection of its own given up after 20 ms. The whole station answers at most 100 of them
// in any second and writes the line of many guessing addresses, while a viewer from another
// address keeps its pace.
TEST_F(GuessServers, ManyAddressesGetAtMostAHundredAnswersASecondAndAViewerKeepsItsPace) {
    Start(vdl::platform::SystemClock());
    {
        Client first(Port(false), "127.0.0.7");
        first.Send(GuessRequest(false, "Secret", "127.0.0.7"));
        ASSERT_EQ(ReadStatus(first, false), RemoteStatusOk);
    }
    constexpr auto kWindow = 2500ms;
    constexpr int kAddresses = 5000;
    constexpr int kThreads = 12;
    const auto end = std::chrono::steady_clock::now() + kWindow;
    std::mutex mu;
    std::vector<std::chrono::steady_clock::time_point> answers;
    std::atomic<int> next = 0;
    std::atomic<int> right = 0;
    std::atomic<int> failed = 0;
    std::vector<Ms> viewer_waits;  // the viewer's thread only, read after it ends
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            while (std::chrono::steady_clock::now() < end) {
                const int i = next++ % kAddresses;
                const std::string from =
                    "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
                const bool http = i % 2 == 1;
                const Guess g = GuessOnce(Port(http), http, from, "guess");
                if (g == Guess::kWrong) {
                    std::lock_guard lock(mu);
                    answers.push_back(std::chrono::steady_clock::now());
                }
                right += g == Guess::kRight;
                failed += g == Guess::kFailed;
            }
        });
    }
    threads.emplace_back([&] {
        Client binary(Port(false), "127.0.0.7");
        Client http(Port(true), "127.0.0.7");
        while (std::chrono::steady_clock::now() < end) {
            for (const bool h : {false, true}) {
                const auto asked = std::chrono::steady_clock::now();
                (h ? http : binary).Send(GuessRequest(h, "Secret", "127.0.0.7"));
                if (ReadStatus(h ? http : binary, h) != RemoteStatusOk) {
                    ++failed;
                    return;
                }
                viewer_waits.push_back(
                    std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - asked));
            }
        }
    });
    for (auto& t : threads) t.join();

    std::sort(answers.begin(), answers.end());
    // Counted on the clients' side: a window a little under a second leaves room for the
    // answers' own travel.
    std::size_t most = 0;
    for (std::size_t a = 0, b = 0; b < answers.size(); ++b) {
        while (answers[b] - answers[a] >= 950ms) ++a;
        most = std::max(most, b - a + 1);
    }
    EXPECT_LE(most, static_cast<std::size_t>(PasswordBackoff::kStationPerSecond));
    EXPECT_GE(answers.size(), 30u);  // slowed, not refused
    EXPECT_EQ(right.load(), 0);
    EXPECT_EQ(failed.load(), 0);
    // More than any slowed client could have had, and not queued for the station's turns
    // (which would keep most of its answers waiting for the next second). The median, as a
    // loaded machine may stall a few of them.
    EXPECT_GT(viewer_waits.size(), static_cast<std::size_t>(10 * 5 / 2 + 1));
    if (!viewer_waits.empty()) {
        std::sort(viewer_waits.begin(), viewer_waits.end());
        EXPECT_LT(viewer_waits[viewer_waits.size() / 2], 100ms);
    }

    int many_lines = 0;
    for (const auto& line : EventLines())
        many_lines += line.find(" eri osoitteesta minuutin sisällä, vastauksia hidastetaan") !=
                      std::string::npos;
    EXPECT_EQ(many_lines, 1);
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

// On a clock that moves only when told: a trusted address sends 400 wrong passwords at once on
// connections of their own, half on each form; none can be answered before the clock moves
// (its last check was made a moment ago), so all have landed before any answer. Half a second
// later a new address with the right password is answered without waiting for the burst's
// turns, and 100 new guessers get no more than the station's 100 checks in that second.
TEST_F(GuessServers, ATrustedAddressesBurstHoldsBackNoNewAddress) {
    vdl::testing::FakeClock& clock = fake_clock_;
    Start(clock);
    const char* burst_from = "127.0.0.9";
    {
        Client first(Port(false), burst_from);
        first.Send(GuessRequest(false, "Secret", burst_from));
        ASSERT_EQ(ReadStatus(first, false), RemoteStatusOk);
    }
    const auto settle = [&](auto done) {
        return vdl::platform::MainThread::WaitServing(done, std::chrono::seconds(20));
    };
    ASSERT_TRUE(settle([&] { return binary_->OpenConnections() == 0; }));
    const int run_before = binary_->RequestsRun() + http_->RequestsRun();
    std::vector<std::unique_ptr<Client>> burst;
    for (int i = 0; i < 400; ++i)
        burst.push_back(std::make_unique<Client>(Port(i % 2 == 1), burst_from));
    ASSERT_TRUE(
        settle([&] { return binary_->OpenConnections() + http_->OpenConnections() == 400; }));
    for (int i = 0; i < 400; ++i)
        burst[static_cast<std::size_t>(i)]->Send(GuessRequest(i % 2 == 1, "wrong", burst_from));
    const auto waiting = [&] {
        std::size_t n = 0;
        net_->Call([&] { n = turns_->Backoff().Waiting(); });
        return static_cast<int>(n);
    };
    // Every one has been checked at once or waits on its address's line.
    ASSERT_TRUE(settle([&] {
        return binary_->RequestsRun() + http_->RequestsRun() - run_before + waiting() == 400;
    }));
    const int made_at_once = binary_->RequestsRun() + http_->RequestsRun() - run_before;
    EXPECT_GE(made_at_once, 1);
    for (const auto& c : burst) EXPECT_FALSE(ReplyWaiting(*c, 0ms));

    clock.Advance(500ms);
    net_->Kick();
    Client newcomer(Port(false), "127.0.6.1");
    newcomer.Send(GuessRequest(false, "Secret", "127.0.6.1"));
    ASSERT_TRUE(ReplyWaiting(newcomer, 5s)) << made_at_once << " made at once";
    EXPECT_EQ(ReadStatus(newcomer, false), RemoteStatusOk);

    // The burst's address's first check and the newcomer's took two of this second's turns.
    std::vector<std::unique_ptr<Client>> guessers;
    for (int i = 0; i < 100; ++i) {
        const std::string from = "127.0.7." + std::to_string(i + 1);
        guessers.push_back(std::make_unique<Client>(Port(i % 2 == 1), from.c_str()));
        guessers.back()->Send(GuessRequest(i % 2 == 1, "guess", from));
    }
    const auto answered = [&] {
        int n = 0;
        for (const auto& g : guessers) n += ReplyWaiting(*g, 0ms);
        return n;
    };
    // The burst's own line may take a few of them if few of its checks were made at once.
    ASSERT_TRUE(settle([&] { return answered() >= 88; })) << answered();
    vdl::platform::MainThread::WaitServing([] { return false; }, 300ms);
    EXPECT_LE(answered(), 98);
    clock.Advance(1s);
    net_->Kick();
    ASSERT_TRUE(settle([&] { return answered() == 100; })) << answered();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ReadStatus(*guessers[static_cast<std::size_t>(i)], i % 2 == 1),
                  RemoteStatusBadPassword);
}

// Lets this process hold up to `wanted` open files (both ends of many loopback connections), as
// far as its hard limit allows; how many it may hold now.
rlim_t RaiseOpenFiles(rlim_t wanted) {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < wanted) {
        files.rlim_cur = std::min(files.rlim_max, wanted);
        ::setrlimit(RLIMIT_NOFILE, &files);
        ::getrlimit(RLIMIT_NOFILE, &files);
    }
    return files.rlim_cur;
}

// Real time: a guesser behind a viewer's address (one NAT) keeps 100 connections asking again
// with a wrong password the moment each is answered, half on each form, while the viewer asks
// with the right password on a new connection every second. Each right password trusts the
// address again but lets none of the guesser's waiting checks go sooner: over 30 s the guesser
// hears at most 10 answers a second, never more than 12 within one second, and the viewer,
// waiting its turn in its address's line, is served every time.
TEST_F(GuessServers, AGuesserBehindAViewersAddressGetsAtMostTenAnswersASecond) {
    Start(vdl::platform::SystemClock());
    const std::string shared = "127.0.0.9";
    {
        Client first(Port(false), shared.c_str());
        first.Send(GuessRequest(false, "Secret", shared));
        ASSERT_EQ(ReadStatus(first, false), RemoteStatusOk);
    }
    constexpr int kSeconds = 30;
    constexpr int kConnections = 100;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(kSeconds);
    std::vector<int> wrong_in(kSeconds, 0);  // the guesser's thread only, read after it ends
    std::atomic<int> unexpected = 0;
    std::thread guesser([&] {
        std::vector<std::unique_ptr<Client>> connections;
        std::vector<pollfd> fds;
        for (int i = 0; i < kConnections; ++i) {
            const bool http = i % 2 == 1;
            connections.push_back(std::make_unique<Client>(Port(http), shared.c_str()));
            connections.back()->Send(GuessRequest(http, "wrong", shared));
            fds.push_back({connections.back()->fd(), POLLIN, 0});
        }
        while (std::chrono::steady_clock::now() < end) {
            if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (fds[i].revents == 0) continue;
                const bool http = i % 2 == 1;
                const auto status = ReadStatus(*connections[i], http);
                const auto now = std::chrono::steady_clock::now();
                if (status != RemoteStatusBadPassword) {
                    ++unexpected;
                    fds[i].fd = -1;  // poll leaves it alone from now on
                    continue;
                }
                if (now < end) ++wrong_in[static_cast<std::size_t>((now - start) / 1s)];
                connections[i]->Send(GuessRequest(http, "wrong", shared));
            }
        }
        // Closing the connections takes the guesser's waiting checks out of the line.
    });
    std::vector<std::int32_t> viewer_status(kSeconds, 0);
    std::vector<Ms> viewer_wait(kSeconds, Ms(0));
    std::vector<std::thread> viewers;
    for (int k = 0; k < kSeconds; ++k) {
        std::this_thread::sleep_until(start + std::chrono::seconds(k) + 500ms);
        viewers.emplace_back([&, k] {
            const bool http = k % 2 == 1;
            const auto asked = std::chrono::steady_clock::now();
            Client c(Port(http), shared.c_str());
            c.Send(GuessRequest(http, "Secret", shared));
            viewer_status[static_cast<std::size_t>(k)] = ReadStatus(c, http);
            viewer_wait[static_cast<std::size_t>(k)] =
                std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - asked);
        });
    }
    guesser.join();
    for (auto& v : viewers) v.join();

    int total = 0;
    for (int s = 0; s < kSeconds; ++s) {
        EXPECT_LE(wrong_in[static_cast<std::size_t>(s)], 12) << "second " << s;
        total += wrong_in[static_cast<std::size_t>(s)];
    }
    EXPECT_LE(total, 10 * kSeconds);
    EXPECT_GE(total, 100);  // slowed, not refused
    EXPECT_EQ(unexpected.load(), 0);
    for (int k = 0; k < kSeconds; ++k)
        EXPECT_EQ(viewer_status[static_cast<std::size_t>(k)], RemoteStatusOk)
            << "the viewer's check " << k << " after "
            << viewer_wait[static_cast<std::size_t>(k)].count() << " ms";
}

// Real time: 400 checks from one address land at once on connections of their own, half on
// each form, every fourth with the right password; the address is new, or trusted before. Each
// right one trusts the address again but lets none of the waiting wrong ones go sooner: at most
// 12 wrong answers leave in each of the first 3 s, while the right ones answered meanwhile are
// served.
TEST_F(GuessServers, ABurstWithRightPasswordsAmongItGetsAtMostTenWrongAnswersASecond) {
    ASSERT_GE(RaiseOpenFiles(4096), 1000u) << "needs more open files";
    Start(vdl::platform::SystemClock());
    const auto settle = [&](auto done) {
        return vdl::platform::MainThread::WaitServing(done, std::chrono::seconds(20));
    };
    constexpr std::size_t kBurst = 400;
    constexpr int kSeconds = 3;
    for (const auto& [shared, trusted] :
         {std::pair<std::string, bool>{"127.0.0.9", false}, {"127.0.0.10", true}}) {
        SCOPED_TRACE(shared);
        if (trusted) {
            Client first(Port(false), shared.c_str());
            first.Send(GuessRequest(false, "Secret", shared));
            ASSERT_EQ(ReadStatus(first, false), RemoteStatusOk);
        }
        ASSERT_TRUE(settle([&] { return binary_->OpenConnections() == 0; }));
        // Runs of four on each form, so each form has its right ones.
        const auto http = [](std::size_t i) { return i / 4 % 2 == 1; };
        std::vector<std::unique_ptr<Client>> burst;
        std::vector<pollfd> fds;
        for (std::size_t i = 0; i < kBurst; ++i) {
            burst.push_back(std::make_unique<Client>(Port(http(i)), shared.c_str()));
            fds.push_back({burst.back()->fd(), POLLIN, 0});
        }
        ASSERT_TRUE(settle([&] {
            return binary_->OpenConnections() + http_->OpenConnections() ==
                   static_cast<int>(kBurst);
        }));
        const auto right = [](std::size_t i) { return i % 4 == 3; };
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < burst.size(); ++i)
            burst[i]->Send(GuessRequest(http(i), right(i) ? "Secret" : "wrong", shared));
        std::vector<int> wrong_in(kSeconds, 0);
        int served = 0;
        int mismatched = 0;
        const auto end = start + std::chrono::seconds(kSeconds);
        while (std::chrono::steady_clock::now() < end) {
            if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (fds[i].revents == 0) continue;
                fds[i].fd = -1;  // one answer each
                const auto status = ReadStatus(*burst[i], http(i));
                const auto now = std::chrono::steady_clock::now();
                if (status != (right(i) ? RemoteStatusOk : RemoteStatusBadPassword)) ++mismatched;
                if (status == RemoteStatusOk) ++served;
                if (status == RemoteStatusBadPassword && now < end)
                    ++wrong_in[static_cast<std::size_t>((now - start) / 1s)];
            }
        }
        for (int s = 0; s < kSeconds; ++s)
            EXPECT_LE(wrong_in[static_cast<std::size_t>(s)], 12) << "second " << s;
        EXPECT_GE(wrong_in[0], 3);  // slowed, not refused
        EXPECT_GE(served, 1) << ::testing::PrintToString(wrong_in);
        EXPECT_EQ(mismatched, 0);
    }
}

// A non-blocking connection from `from` to the servers' loopback port; -1 when none is made.
int ConnectFrom(const std::string& from, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Keeps a number of guesses in flight, each on a connection of its own from the next of many
// rotating addresses, both forms by turns: a connection ends when its answer comes or the
// server closes it, and a new one takes its place at once.
class Flood {
  public:
    Flood(int binary_port, int http_port, int addresses, int in_flight)
        : ports_{binary_port, http_port}, addresses_(addresses), in_flight_(in_flight) {}

    void Run(const std::atomic<bool>& stop) {
        const int ep = ::epoll_create1(0);
        std::unordered_map<int, bool> sent;  // fd -> its guess has gone
        const auto start = [&] {
            const int i = next_++ % addresses_;
            const std::string from =
                "127.1." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
            const bool http = i % 2 == 1;
            const int fd = ConnectFrom(from, ports_[http]);
            if (fd < 0) {
                ++failed_;
                return;
            }
            epoll_event ev{};
            ev.events = EPOLLOUT;
            ev.data.u64 = static_cast<std::uint64_t>(fd) | (http ? 1ull << 32 : 0);
            ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
            sent[fd] = false;
            ++started_;
        };
        const auto end = [&](int fd) {
            linger off{1, 0};  // no TIME_WAIT for thousands of guesses
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
            ::epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
            ::close(fd);
            sent.erase(fd);
        };
        epoll_event events[256];
        while (!stop) {
            while (static_cast<int>(sent.size()) < in_flight_ && failed_ < 1000) start();
            const int n = ::epoll_wait(ep, events, 256, 50);
            for (int k = 0; k < n; ++k) {
                const int fd = static_cast<int>(events[k].data.u64 & 0xffffffffu);
                const bool http = (events[k].data.u64 >> 32) != 0;
                if (!sent.at(fd)) {
                    int error = 0;
                    socklen_t len = sizeof error;
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
                    const std::string guess = GuessRequest(http, "guess", "flood");
                    if (error != 0 || ::send(fd, guess.data(), guess.size(), MSG_NOSIGNAL) !=
                                          static_cast<ssize_t>(guess.size())) {
                        end(fd);
                        continue;
                    }
                    sent[fd] = true;
                    epoll_event ev = events[k];
                    ev.events = EPOLLIN | EPOLLRDHUP;
                    ::epoll_ctl(ep, EPOLL_CTL_MOD, fd, &ev);
                    continue;
                }
                char buf[512];
                const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
                if (got > 0)
                    ++answered_;
                else
                    ++closed_;
                end(fd);
            }
            peak_ = std::max(peak_, static_cast<int>(sent.size()));
        }
        for (const auto& [fd, s] : sent) ::close(fd);
        ::close(ep);
    }
    int started_ = 0, answered_ = 0, closed_ = 0, failed_ = 0, peak_ = 0;

  private:
    int ports_[2];
    int addresses_;
    int in_flight_;
    int next_ = 0;
};

// The next reply's status on a blocking socket of either form (0 = none came whole).
std::int32_t StatusOn(int fd, bool http) {
    std::string bytes;
    const auto read_to = [&](std::size_t n) {
        char c[512];
        while (bytes.size() < n) {
            const ssize_t got = ::recv(fd, c, std::min(sizeof c, n - bytes.size()), 0);
            if (got <= 0) return false;
            bytes.append(c, static_cast<std::size_t>(got));
        }
        return true;
    };
    std::size_t head = 0;
    if (http) {
        while (bytes.find("\r\n\r\n") == std::string::npos)
            if (!read_to(bytes.size() + 1)) return 0;
        head = bytes.size();
    }
    if (!read_to(head + 240)) return 0;
    tremotereplyrec reply;
    std::memcpy(reply.bytes.data(), bytes.data() + head, 240);
    return reply.status();
}

// Real time: 2,000 guesses in flight from 5,000 rotating addresses keep both servers full, so
// each full server closes a connection for every newcomer. A viewer that gave the right
// password before is answered at once; eight new addresses with the right password, each
// asking again whenever its connection is closed, all get in while the flood goes on.
TEST_F(GuessServers, DuringAFloodEveryNewAddressWithTheRightPasswordGetsIn) {
    ASSERT_GE(RaiseOpenFiles(4096), 3000u) << "needs more open files";
    Start(vdl::platform::SystemClock());
    {
        Client first(Port(false), "127.0.0.7");
        first.Send(GuessRequest(false, "Secret", "127.0.0.7"));
        ASSERT_EQ(ReadStatus(first, false), RemoteStatusOk);
    }
    constexpr int kNewcomers = 8;
    constexpr auto kLongest = 40s;
    std::atomic<bool> stop = false;
    Flood flood(Port(false), Port(true), 5000, 2000);
    std::thread flooding([&] { flood.Run(stop); });
    const auto began = std::chrono::steady_clock::now();

    std::atomic<int> full_seen = 0;
    std::vector<int> tries(kNewcomers, 0);
    std::vector<Ms> took(kNewcomers, Ms(-1));
    std::vector<std::thread> newcomers;
    for (int n = 0; n < kNewcomers; ++n) {
        newcomers.emplace_back([&, n] {
            std::this_thread::sleep_for(1s + 250ms * n);
            const std::string from = "127.0.6." + std::to_string(n + 1);
            const bool http = n % 2 == 1;
            const auto asked = std::chrono::steady_clock::now();
            while (!stop && std::chrono::steady_clock::now() - began < kLongest) {
                full_seen += binary_->OpenConnections() == kMaxConnections;
                ++tries[static_cast<std::size_t>(n)];
                const int fd = ConnectFrom(from, Port(http));
                if (fd < 0) continue;
                pollfd p{fd, POLLOUT, 0};
                int error = 0;
                socklen_t len = sizeof error;
                if (::poll(&p, 1, 3000) != 1 ||
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
                    ::close(fd);
                    continue;
                }
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                timeval tv{20, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
                const std::string request = GuessRequest(http, "Secret", from);
                ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
                const std::int32_t status = StatusOn(fd, http);
                ::close(fd);
                if (status == RemoteStatusOk) {
                    took[static_cast<std::size_t>(n)] =
                        std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - asked);
                    return;
                }
            }
        });
    }
    std::vector<Ms> viewer_waits;
    std::atomic<int> viewer_failed = 0;
    std::thread viewer([&] {
        auto binary = std::make_unique<Client>(Port(false), "127.0.0.7");
        while (!stop) {
            const auto asked = std::chrono::steady_clock::now();
            binary->Send(GuessRequest(false, "Secret", "127.0.0.7"));
            if (ReadStatus(*binary, false) != RemoteStatusOk) {
                // Closed while it waited between requests: a new connection, not counted.
                ++viewer_failed;
                binary = std::make_unique<Client>(Port(false), "127.0.0.7");
                continue;
            }
            viewer_waits.push_back(
                std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - asked));
            std::this_thread::sleep_for(20ms);
        }
    });
    for (auto& t : newcomers) t.join();
    stop = true;
    viewer.join();
    flooding.join();

    for (int n = 0; n < kNewcomers; ++n) {
        EXPECT_GE(took[static_cast<std::size_t>(n)], 0ms)
            << "newcomer " << n << " after " << tries[static_cast<std::size_t>(n)] << " tries";
    }
    // The flood did what it is for: both servers full, guesses closed away.
    EXPECT_GE(flood.peak_, 2000);
    EXPECT_GT(full_seen.load(), 0);
    EXPECT_GT(flood.closed_, flood.answered_);
    // Not queued for the station's turns, which take seconds here (hundreds of checks wait
    // at 100 a second); under a sanitizer the flood itself keeps the network thread busy for
    // a good part of a second at times.
    ASSERT_GE(viewer_waits.size(), 10u);
    std::sort(viewer_waits.begin(), viewer_waits.end());
    EXPECT_LT(viewer_waits[viewer_waits.size() / 2], 1s);
}

}  // namespace
}  // namespace vdl::remote
