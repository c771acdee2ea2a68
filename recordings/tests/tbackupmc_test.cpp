/*
 * Drives the backup scheduler tbackupmc with a clock moved by hand and hooks that only record, so
 * nothing is copied and no real time passes. The settings decide the next run time and whether the
 * timer is armed. A tick at or after that time hands a job to start_run, and the run counts as
 * going on until RunFinished is called, which plans the next one. The tests call TimerTick
 * themselves, in the place of a real timer.
 */
#include "recordings/backup/tbackupmc.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "testing/fakeclock.h"

namespace {

using vdl::rec::BackupJob;
using vdl::rec::BackupSettings;
using vdl::rec::tbackupmc;

// The hooks capture this object by address, so it must outlive the runner and stay where it is;
// the tests declare it first.
struct Recorder {
    std::vector<bool> armed;
    std::vector<std::string> captions;
    std::vector<BackupJob> runs;
    std::vector<std::string> errors;
    tbackupmc::Hooks Hooks() {
        tbackupmc::Hooks h;
        h.arm_timer = [this](bool on) { armed.push_back(on); };
        h.set_caption = [this](const std::string& c) { captions.push_back(c); };
        h.start_run = [this](BackupJob job) { runs.push_back(std::move(job)); };
        h.make_job = [](const BackupSettings& s) {
            BackupJob job;
            job.settings = s;
            job.base_folder = "/rec";
            return job;
        };
        h.show_error = [this](const std::string& e) { errors.push_back(e); };
        return h;
    }
};

// The time is a fraction of a day, so 2.0 / 24 is 02:00. The 40000 whole days in front stand for a
// date.
BackupSettings Daily(double time_of_day) {
    BackupSettings s;
    s.SetBackupDefaults();
    s.SetAutoBackupOn(true);
    s.SetTimeOfDay(40000 + time_of_day);
    return s;
}

TEST(BackupRunner, RunsOnTheFirstTickAtOrAfterTheTimeThenSchedulesTheNext) {
    vdl::testing::FakeClock clock(vdl::platform::FromLocal({2024, 1, 1, 1, 59, 50, 0}));
    Recorder r;
    tbackupmc runner(Daily(2.0 / 24), clock, r.Hooks());
    const double first = vdl::platform::EncodeDateTime({2024, 1, 1, 2, 0, 0, 0});
    EXPECT_NEAR(runner.NextTime(), first, 1e-9);
    EXPECT_NEAR(runner.Settings().TimeOfDay(), 2.0 / 24, 1e-9);  // the date part is dropped
    EXPECT_TRUE(r.runs.empty());
    EXPECT_EQ(r.armed.back(), true);

    // Lands exactly on 02:00:00, so a tick at the very time must count as due.
    clock.Advance(std::chrono::seconds(10));
    runner.TimerTick();
    ASSERT_EQ(r.runs.size(), 1u);
    EXPECT_EQ(r.captions, std::vector<std::string>{vdl::rec::kBackupRunningCaption});
    // A tick while the run copies starts nothing more.
    clock.Advance(std::chrono::seconds(10));
    runner.TimerTick();
    EXPECT_EQ(r.runs.size(), 1u);

    // The operator gets the fixed message, not the text passed in, and a failed run still plans
    // the next day's.
    runner.RunFinished(std::string("disk gone"));
    EXPECT_EQ(r.captions.back(), vdl::rec::kBackupIdleCaption);
    EXPECT_EQ(r.errors, std::vector<std::string>{vdl::rec::kBackupFailedMessage});
    EXPECT_NEAR(runner.NextTime(), first + 1, 1e-9);
    runner.TimerTick();
    EXPECT_EQ(r.runs.size(), 1u);
}

TEST(BackupRunner, OffOrScheduleZeroKeepsTheTimerOff) {
    vdl::testing::FakeClock clock(vdl::platform::FromLocal({2024, 1, 1, 3, 0, 0, 0}));
    Recorder r;
    auto s = Daily(0);
    s.SetSchedule(0);
    tbackupmc runner(s, clock, r.Hooks());
    EXPECT_EQ(runner.NextTime(), 0);
    EXPECT_EQ(r.armed.back(), false);
    // A next time of 0 means no run is planned; compared with the clock as a time, it would be
    // long overdue.
    clock.Advance(std::chrono::hours(48));
    runner.TimerTick();
    EXPECT_TRUE(r.runs.empty());

    // The settings dialog switches it on, then off again.
    runner.ApplySettings(Daily(2.0 / 24));
    EXPECT_EQ(r.armed.back(), true);
    EXPECT_GT(runner.NextTime(), 0);
    auto off = Daily(2.0 / 24);
    // The schedule stays as it was, so the switch alone must disarm the timer.
    off.SetAutoBackupOn(false);
    runner.ApplySettings(off);
    EXPECT_EQ(runner.NextTime(), 0);
    EXPECT_EQ(r.armed.back(), false);
}

}  // namespace
