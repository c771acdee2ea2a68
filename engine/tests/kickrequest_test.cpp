#include "engine/supervision/kickrequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using vdl::engine::KickRequest;

// One request is pending at a time; it is posted only while the kick is on and connected,
// and enabling posts one for the threads that parked while it was off.
TEST(KickRequest, OneRequestAtATimeAndNoneWhileOff) {
    KickRequest kick;
    int posted = 0;
    kick.Post();  // neither connected nor on
    kick.Connect([&] { ++posted; });
    kick.Post();  // connected but off
    EXPECT_EQ(posted, 0);

    kick.SetEnabled(true);
    EXPECT_EQ(posted, 1);
    kick.Post();
    kick.Post();
    EXPECT_EQ(posted, 1) << "a request is pending: the parked threads share it";
    kick.Served();
    kick.Post();
    EXPECT_EQ(posted, 2);

    kick.SetEnabled(false);
    kick.Served();
    kick.Post();
    EXPECT_EQ(posted, 2);

    // Disconnected while a request was pending: the next connection starts afresh.
    kick.SetEnabled(true);
    EXPECT_EQ(posted, 3);
    kick.Connect({});
    kick.Post();
    kick.Connect([&] { ++posted; });
    kick.Post();
    EXPECT_EQ(posted, 4);
    EXPECT_EQ(kick.Posted(), 4u);
}

TEST(KickRequest, ThreadsParkingTogetherPostOneRequest) {
    KickRequest kick;
    std::atomic<int> posted{0};
    kick.Connect([&] { ++posted; });
    kick.SetEnabled(true);
    kick.Served();
    posted = 0;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&] {
            while (!go) std::this_thread::yield();
            kick.Post();
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(posted.load(), 1);
}

// A poster that fails queued nothing: the next parking thread posts again.
TEST(KickRequest, FailedPostLeavesNoRequestPending) {
    KickRequest kick;
    int calls = 0;
    kick.Connect([&] {
        if (++calls == 1) throw std::runtime_error("jono täynnä");
    });
    kick.SetEnabled(true);
    kick.Post();
    EXPECT_EQ(calls, 2);
}

// A pass taken while the sweeps are free lets a thread go on as it parks, until something
// holds the sweeps or turns the kick off; a hold posts nothing until the last release.
TEST(KickRequest, PassHoldsOnlyWhileNothingHeldTheSweepsSinceItWasTaken) {
    KickRequest kick;
    int posted = 0;
    kick.Connect([&] { ++posted; });
    EXPECT_EQ(kick.TakePass(), KickRequest::kNoPass) << "kick off";
    EXPECT_FALSE(kick.PassHolds(KickRequest::kNoPass));

    kick.SetEnabled(true);
    kick.Served();
    const auto free_pass = kick.TakePass();
    EXPECT_TRUE(kick.PassHolds(free_pass));
    EXPECT_TRUE(kick.PassHolds(free_pass)) << "asking does not use it up";

    kick.Hold();  // a start-all
    EXPECT_FALSE(kick.SweepsFree());
    EXPECT_FALSE(kick.PassHolds(free_pass));
    EXPECT_EQ(kick.TakePass(), KickRequest::kNoPass);
    kick.Hold();  // a stop-all inside it
    kick.Release();
    EXPECT_EQ(posted, 1) << "still held: no request yet";
    EXPECT_FALSE(kick.SweepsFree());
    kick.Release();
    EXPECT_EQ(posted, 2) << "the last release posts for the threads parked meanwhile";
    EXPECT_TRUE(kick.SweepsFree());
    EXPECT_FALSE(kick.PassHolds(free_pass)) << "a pass from before the hold stays spent";
    kick.Release();  // unbalanced: ignored
    EXPECT_TRUE(kick.SweepsFree());

    const auto after_hold = kick.TakePass();
    EXPECT_TRUE(kick.PassHolds(after_hold));
    kick.SetEnabled(false);
    kick.SetEnabled(true);
    EXPECT_FALSE(kick.PassHolds(after_hold)) << "turned off and on since";
    EXPECT_TRUE(kick.PassHolds(kick.TakePass()));
}

}  // namespace
