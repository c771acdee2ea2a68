#include "engine/camera/tprebuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/datetime.h"
#include "testing/fakeclock.h"

namespace {

using namespace std::chrono_literals;
using vdl::engine::tprebuffer;
using vdl::platform::ToDateTime;
using vdl::testing::FakeClock;

using Bytes = std::vector<std::uint8_t>;

Bytes Frame(std::uint8_t tag, std::size_t size = 4) {
    return Bytes(size, tag);
}

// The buffer keeps a frame while it is younger than MaxAge + 1 whole seconds.
TEST(tprebuffer, PruneDropsFramesByWholeSecondsOfAge) {
    struct Case {
        std::int32_t max_age;
        std::chrono::milliseconds after;
        int kept;
    };
    const Case cases[] = {
        {5, 0ms, 1},   {5, 5999ms, 1}, {5, 6000ms, 0}, {5, 60s, 0},
        {0, 999ms, 1}, {0, 1000ms, 0}, {-1, 0ms, 0},  // a broken negative age keeps nothing
    };
    for (const auto& c : cases) {
        FakeClock clock;
        tprebuffer buffer(c.max_age, clock);
        buffer.Add(Frame(1));
        clock.Advance(c.after);
        buffer.Prune();
        EXPECT_EQ(buffer.Count(), c.kept) << "max age " << c.max_age << ", " << c.after.count();
    }
}

TEST(tprebuffer, AddPrunesTheOldFramesFirst) {
    FakeClock clock;
    tprebuffer buffer(5, clock);
    buffer.Add(Frame(1));
    clock.Advance(3s);
    buffer.Add(Frame(2));
    clock.Advance(3s);  // frame 1 is now 6 s old
    buffer.Add(Frame(3));
    EXPECT_EQ(buffer.Count(), 2);
    Bytes out;
    double when = 0;
    ASSERT_TRUE(buffer.Pop(out, when));
    EXPECT_EQ(out, Frame(2));
}

TEST(tprebuffer, PopHandsOutOldestFirstWithCaptureTimes) {
    FakeClock clock;
    tprebuffer buffer(60, clock);
    Bytes source = Frame(1);
    const double t1 = ToDateTime(clock.Now());
    buffer.Add(source);
    source[0] = 99;  // the buffer holds its own copy
    clock.Advance(1500ms);
    const double t2 = ToDateTime(clock.Now());
    buffer.Add(Frame(2, 3));
    EXPECT_EQ(buffer.Bytes(), 7u);

    Bytes out;
    double when = 0;
    ASSERT_TRUE(buffer.Pop(out, when));
    EXPECT_EQ(out, Frame(1));
    EXPECT_DOUBLE_EQ(when, t1);

    // A stream that already holds bytes gets the frame appended after them.
    ASSERT_TRUE(buffer.Pop(out, when));
    EXPECT_EQ(out, (Bytes{1, 1, 1, 1, 2, 2, 2}));
    EXPECT_DOUBLE_EQ(when, t2);

    EXPECT_FALSE(buffer.Pop(out, when));
    EXPECT_EQ(buffer.Count(), 0);
    EXPECT_EQ(buffer.Bytes(), 0u);
}

TEST(tprebuffer, PopPrunesBeforeItHandsOut) {
    FakeClock clock;
    tprebuffer buffer(2, clock);
    buffer.Add(Frame(1));
    clock.Advance(3s);
    Bytes out;
    double when = 0;
    EXPECT_FALSE(buffer.Pop(out, when));
    EXPECT_TRUE(out.empty());
}

// The wall clock set back an hour (a user, NTP) must not keep frames for that hour, nor set
// forward drop them all; the frames still carry the wall-clock time of their capture.
TEST(tprebuffer, WallClockChangesNeitherKeepNorDropFrames) {
    for (const auto jump : {-1h, 1h}) {
        FakeClock clock;
        tprebuffer buffer(5, clock);
        const double captured = ToDateTime(clock.Now());
        buffer.Add(Frame(1));
        clock.SetWall(clock.Now() + jump);
        clock.Advance(1s);
        buffer.Prune();
        EXPECT_EQ(buffer.Count(), 1) << "jump " << jump.count();

        Bytes out;
        double when = 0;
        ASSERT_TRUE(buffer.Pop(out, when));
        EXPECT_DOUBLE_EQ(when, captured);

        buffer.Add(Frame(2));
        clock.Advance(6s);
        buffer.Prune();
        EXPECT_EQ(buffer.Count(), 0) << "jump " << jump.count();
    }
}

struct tprebufferOverflow : ::testing::Test {
    tprebufferOverflow() : buffer(3600, clock) {
        buffer.SetMaxBytes(1000);
        buffer.SetOverflowSink([this](const std::string& line) { lines.push_back(line); });
    }
    std::vector<std::uint8_t> PopAll() {
        std::vector<std::uint8_t> tags;
        Bytes out;
        double when = 0;
        while (buffer.Pop(out, when)) {
            tags.push_back(out.at(0));
            out.clear();
        }
        return tags;
    }
    FakeClock clock;
    tprebuffer buffer;
    std::vector<std::string> lines;
};

TEST_F(tprebufferOverflow, OldestFramesGoFirstAndOneLinePerEpisode) {
    for (std::uint8_t tag = 1; tag <= 20; ++tag) buffer.Add(Frame(tag, 300));
    EXPECT_EQ(buffer.Count(), 3);
    EXPECT_LE(buffer.Bytes(), 1000u);
    ASSERT_EQ(lines.size(), 1u);  // 17 frames dropped, one line
    EXPECT_EQ(lines[0], "Esihälytyspuskuri täynnä (raja 1000 tavua): vanhimpia kuvia poistettiin");
    EXPECT_EQ(PopAll(), (std::vector<std::uint8_t>{18, 19, 20}));

    // Emptied by the recording that started: the next overflow is a new episode.
    for (std::uint8_t tag = 1; tag <= 5; ++tag) buffer.Add(Frame(tag, 300));
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(tprebufferOverflow, EpisodeEndsOnlyWhenTheBufferHasDrainedToHalf) {
    buffer.Add(Frame(1, 300));
    buffer.Add(Frame(2, 300));
    clock.Advance(10s);
    buffer.Add(Frame(3, 300));
    buffer.Add(Frame(4, 300));  // drops 1
    ASSERT_EQ(lines.size(), 1u);
    // Age pruning takes frame 2 away, leaving 600 bytes: above half the cap, so the drop
    // that follows still belongs to the same episode.
    clock.Advance(3595s);
    buffer.Add(Frame(5, 300));
    buffer.Add(Frame(6, 300));  // drops 3
    EXPECT_EQ(lines.size(), 1u);
    // Down to 300 bytes: the episode is over, and the next overflow reports again.
    Bytes out;
    double when = 0;
    ASSERT_TRUE(buffer.Pop(out, when));
    ASSERT_TRUE(buffer.Pop(out, when));
    EXPECT_EQ(buffer.Bytes(), 300u);
    buffer.Add(Frame(7, 300));
    buffer.Add(Frame(8, 300));
    buffer.Add(Frame(9, 300));
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(tprebufferOverflow, FrameLargerThanTheCapIsRefusedAndTheOthersStay) {
    buffer.Add(Frame(1, 300));
    buffer.Add(Frame(2, 1001));
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(PopAll(), (std::vector<std::uint8_t>{1}));
    buffer.Add(Frame(3, 1000));  // exactly the cap fits
    EXPECT_EQ(buffer.Count(), 1);
}

TEST(tprebuffer, OverflowWithoutSinkOrWithAFailingSinkGoesOn) {
    FakeClock clock;
    tprebuffer buffer(60, clock);
    buffer.SetMaxBytes(10);
    buffer.Add(Frame(1, 8));
    buffer.Add(Frame(2, 8));
    buffer.SetOverflowSink([](const std::string&) { throw std::runtime_error("disk full"); });
    Bytes out;
    double when = 0;
    ASSERT_TRUE(buffer.Pop(out, when));
    buffer.Add(Frame(3, 8));
    EXPECT_NO_THROW(buffer.Add(Frame(4, 8)));
    EXPECT_EQ(buffer.Count(), 1);
}

// A port-mode camera feeds the buffer on its preview thread while the alarm-recording
// thread's delivery empties it: no frame may be lost or handed out twice.
TEST(tprebuffer, FeedAndFlushFromTwoThreads) {
    tprebuffer buffer(3600);
    constexpr int kFrames = 5000;
    std::thread feeder([&] {
        for (int i = 0; i < kFrames; ++i) {
            const Bytes frame(16, static_cast<std::uint8_t>(i));
            buffer.Add(frame);
        }
    });
    int popped = 0;
    Bytes out;
    double when = 0;
    while (popped < kFrames) {
        if (buffer.Pop(out, when)) {
            ASSERT_EQ(out.size(), 16u);
            ASSERT_EQ(out[0], static_cast<std::uint8_t>(popped));
            ++popped;
            out.clear();
        } else {
            std::this_thread::yield();
        }
    }
    feeder.join();
    EXPECT_EQ(buffer.Count(), 0);
    EXPECT_EQ(buffer.Bytes(), 0u);
}

}  // namespace
