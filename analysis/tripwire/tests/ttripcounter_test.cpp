// The tripwire counter on a fake clock: the record layout, debouncing, the buffer's limit,
// the day files and what a failing or short write leaves.
#include "analysis/tripwire/ttripcounter.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "analysis/tripwire/tripevents.h"
#include "platform/files.h"
#include "testing/fakeclock.h"
#include "testing/golden.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::analysis::kTripAlive;
using vdl::analysis::kTripCrossing;
using vdl::analysis::TripEvent;
using vdl::analysis::ttripcounter;
using vdl::analysis::ttripeventrec;
using vdl::platform::LocalDateTime;

TEST(TripEventRec, GoldenBytes) {
    const auto rec = ttripeventrec::Make(45000.5, kTripAlive);
    EXPECT_BYTES_EQ(rec.Bytes(),
                    vdl::testing::ImageOf(32, {vdl::testing::F64Patch(0, 45000.5), {24, {1}}}));
}

class TripCounterTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        folder_ = Temp() / "data";
        fs::create_directories(folder_);
        At({2025, 3, 7, 12, 0, 0});
    }
    void At(const LocalDateTime& t) { clock_.SetWall(vdl::platform::FromLocal(t)); }
    std::unique_ptr<ttripcounter> Make() {
        ttripcounter::Options o;
        o.clock = &clock_;
        o.timer = false;
        o.report = [this](const std::string& m) { messages_.push_back(m); };
        return std::make_unique<ttripcounter>(folder_, o);
    }
    std::vector<TripEvent> Day(int d, int mo, int y) {
        std::vector<TripEvent> out;
        const auto file = ttripcounter::TripCounterFileName(folder_, {y, mo, d});
        if (const auto bytes = vdl::platform::ReadWholeFile(file)) {
            EXPECT_EQ(bytes->size() % 32, 0u);
            vdl::analysis::ParseTripDay(*bytes, out);
        }
        return out;
    }
    static int Kind(const std::vector<TripEvent>& events, std::uint8_t kind) {
        int n = 0;
        for (const auto& e : events) n += e.kind == kind;
        return n;
    }

    vdl::testing::FakeClock clock_;
    fs::path folder_;
    std::vector<std::string> messages_;
};

// Crossings 0.9 s apart count once, 1.1 s (or exactly 1 s) apart twice; the debounce runs on
// the monotonic clock, so a wall clock set back an hour drops nothing. A minute without
// crossings still writes its alive entry.
TEST_F(TripCounterTest, DebounceAndAliveEntries) {
    EXPECT_EQ(ttripcounter::TripCounterFileName("/d", {2025, 3, 7}), fs::path("/d/TW_07032025.dat"));
    auto c = Make();
    EXPECT_EQ(c->DayFileName(), folder_ / "TW_07032025.dat");
    c->AddCrossing();
    clock_.Advance(900ms);
    c->AddCrossing();
    EXPECT_EQ(c->Buffered(), 1);
    clock_.Advance(1100ms);
    c->AddCrossing();
    clock_.Advance(1s);
    c->AddCrossing();
    EXPECT_EQ(c->Buffered(), 3);
    At({2025, 3, 7, 11, 0, 2});  // the wall clock goes back an hour
    clock_.Advance(1100ms);
    c->AddCrossing();
    EXPECT_EQ(c->Buffered(), 4);
    c->Flush();
    EXPECT_EQ(c->Buffered(), 0);
    c->Flush();
    const auto events = Day(7, 3, 2025);
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(Kind(events, kTripCrossing), 4);
    EXPECT_EQ(events[4].kind, kTripAlive);
    EXPECT_EQ(events[5].kind, kTripAlive);
    EXPECT_NEAR(events[0].time, vdl::platform::EncodeDateTime({2025, 3, 7, 12, 0, 0}), 1e-9);
    EXPECT_TRUE(messages_.empty());
}

// At most 1,200 records wait for a flush: crossings and the alive entry beyond are dropped.
TEST_F(TripCounterTest, BufferHoldsAtMost1200Records) {
    auto c = Make();
    for (int i = 0; i < 1300; ++i) {
        c->AddCrossing();
        clock_.Advance(1s);
    }
    EXPECT_EQ(c->Buffered(), 1200);
    c->Flush();
    EXPECT_EQ(Day(7, 3, 2025).size(), 1200u);
}

// A crossing thread racing the flushes never gets a record past the buffer or lost half-way;
// every record in the file is whole (run it under the thread sanitizer too).
TEST_F(TripCounterTest, CrossingsRaceFlushes) {
    auto c = Make();
    std::atomic<bool> done{false};
    std::thread crossing([&] {
        for (int i = 0; i < 20000; ++i) {
            clock_.Advance(1s);
            c->AddCrossing();
        }
        done = true;
    });
    int flushes = 0;
    while (!done) {
        EXPECT_LE(c->Buffered(), 1200);
        c->Flush();
        ++flushes;
    }
    crossing.join();
    c.reset();  // the last flush
    int crossings = 0, alive = 0;
    // The fake clock moved through several days: gather every day file.
    for (const auto& entry : fs::directory_iterator(folder_)) {
        const auto bytes = vdl::platform::ReadWholeFile(entry.path());
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->size() % 32, 0u);
        std::vector<TripEvent> events;
        vdl::analysis::ParseTripDay(*bytes, events);
        crossings += Kind(events, kTripCrossing);
        alive += Kind(events, kTripAlive);
    }
    EXPECT_LE(crossings, 20000);
    EXPECT_GT(crossings, 0);
    EXPECT_LE(alive, flushes + 1);
}

// A flush at 00:00:30 writes the crossing of 23:59:45 into the new day's file; the loader
// reads the day after the period, so a period ending at 23:59:59 counts it.
TEST_F(TripCounterTest, CrossingBeforeMidnightLandsInTheNextDaysFile) {
    At({2025, 3, 7, 23, 59, 45});
    auto c = Make();
    c->AddCrossing();
    clock_.Advance(45s);
    c->Flush();
    EXPECT_TRUE(Day(7, 3, 2025).empty());
    const auto next = Day(8, 3, 2025);
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].kind, kTripCrossing);

    const double start = vdl::platform::EncodeDateTime({2025, 3, 7, 0, 0, 0});
    const double end = vdl::platform::EncodeDateTime({2025, 3, 7, 23, 59, 59});
    const auto events = vdl::analysis::LoadTripEvents(folder_, start, end);
    ASSERT_EQ(events.size(), 2u);
    const auto bins = vdl::analysis::BinTripEvents(events, 1440, start, end);
    ASSERT_EQ(bins.bins.size(), 1u);
    EXPECT_EQ(bins.bins[0].crossings, 1);
    EXPECT_EQ(bins.bins[0].alive, 0);  // flushed after midnight: outside the period's day
}

// A folder that cannot hold the file: one message per file until a flush succeeds, never
// from the destructor; the records of the failed minutes are dropped.
TEST_F(TripCounterTest, FlushFailureIsReportedOncePerFile) {
    fs::remove_all(folder_);
    std::ofstream(folder_) << "a file where the folder should be";
    auto c = Make();
    for (int i = 0; i < 3; ++i) {
        c->AddCrossing();
        clock_.Advance(60s);
        c->Flush();
        EXPECT_EQ(c->Buffered(), 0);
    }
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Laskuritiedoston luonti ei onnistu :" + (folder_ / "TW_07032025.dat").string());
    fs::remove(folder_);
    fs::create_directories(folder_);
    c->Flush();
    EXPECT_EQ(Day(7, 3, 2025).size(), 1u);
    fs::remove_all(folder_);
    std::ofstream(folder_) << "again";
    c->Flush();
    EXPECT_EQ(messages_.size(), 2u);
    c->AddCrossing();
    c.reset();
    EXPECT_EQ(messages_.size(), 2u);
}

// A write cut short by the file size limit (a full disk alike) leaves whole records only, and
// a part record left earlier is cut before the next append.
TEST_F(TripCounterTest, ShortAppendLeavesWholeRecords) {
    const auto file = folder_ / "TW_07032025.dat";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto c = Make();
        for (int i = 0; i < 50; ++i) {
            c->AddCrossing();
            clock_.Advance(1s);
        }
        c->Flush();
        c.reset();
        ::_exit(messages_.size() == 1 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(fs::file_size(file), 992u);  // 31 whole records of the 51

    {
        std::ofstream f(file, std::ios::binary | std::ios::app);
        f.write("partial record", 14);
    }
    auto c = Make();
    c->Flush();
    const auto events = Day(7, 3, 2025);
    ASSERT_EQ(events.size(), 32u);
    EXPECT_EQ(events[31].kind, kTripAlive);
}

}  // namespace
