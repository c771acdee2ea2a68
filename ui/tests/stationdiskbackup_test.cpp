// The backup runner as the station drives it: a tick at the scheduled time starts a run on a
// thread of its own, the caption tells it is running, the status line names each file copied,
// and the run's end restores the caption and schedules the next day.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "testing/scriptedprompter.h"
#include "ui/stationdisk.h"
#include "ui/tests/fakestationview.h"
#include "ui/tests/stationkit.h"
#include "ui/tests/uicamerafixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One backup run is driven from end to end on a settable clock and a fake view, so the real time
// of day plays no part. Settings and clock are in place before the disk object is built, the tick
// is called by hand, and files, log and captions are read only after the runner reports that it
// has stopped.
class StationDiskBackupTest : public vdl::ui::testing::CameraFixture {};

TEST_F(StationDiskBackupTest, ScheduledRunCopiesOffTheMainThreadAndSchedulesTheNext) {
    Load({"CamA", "CamB"});
    fs::create_directories(base_ / "CamA");
    fs::create_directories(base_ / "CamB");
    std::ofstream(base_ / "CamA/2012030501.mjpg") << "hour one";
    std::ofstream(base_ / "CamB/2012030501.mjpg") << "hour two";
    const fs::path backup = Temp() / "varmuus";
    fs::create_directories(backup);
    vdl::rec::BackupSettings s;
    s.SetBackupDefaults();
    s.SetAutoBackupOn(true);
    s.SetDatedSubfolder(true);
    s.SetBackupFolder(backup.string());
    // The time is a fraction of a day, so 2.0 / 24 is 02:00. The clock starts at 01:59:55, and the
    // 10 s advance takes it to 02:00:05, just past due.
    s.SetTimeOfDay(2.0 / 24);
    context_.BackupSettings.bytes = s.bytes;
    clock_.SetWall(vdl::platform::FromLocal({2012, 3, 5, 1, 59, 55, 0}));

    vdl::ui::testkit::FakeStationView view;
    vdl::testing::ScriptedPrompter prompter;
    vdl::ui::StationDisk disk(context_, *manager_, prompter, view, clock_);
    std::vector<std::string> status;
    disk.ShowStatus = [&](const std::string& text) { status.push_back(text); };
    EXPECT_TRUE(disk.BackupTimer().isActive());
    EXPECT_FALSE(disk.BackupRunning());

    clock_.Advance(10s);
    disk.BackupRunner().TimerTick();
    EXPECT_EQ(view.caption, vdl::rec::kBackupRunningCaption);
    // WaitUntil serves main-thread hand-offs and Qt events while it polls, so this thread stays
    // responsive during the run; it gives up after 30 seconds.
    ASSERT_TRUE(vdl::ui::testkit::WaitUntil([&] { return !disk.BackupRunner().Running(); }));

    EXPECT_EQ(vdl::ui::testkit::Slurp(backup / "20120305/CamA/2012030501.mjpg"), "hour one");
    EXPECT_EQ(vdl::ui::testkit::Slurp(backup / "20120305/CamB/2012030501.mjpg"), "hour two");
    const std::string log = vdl::ui::testkit::Slurp(backup / "backuplog.txt");
    // Searching backwards from position 0 can match only at the very start, so this must be the
    // first line of the log.
    EXPECT_EQ(log.rfind("Varmuuskopiointi aloitettu : 5.3.2012 : 02:00:05\r\n", 0), 0u) << log;
    EXPECT_EQ(view.caption, vdl::rec::kBackupIdleCaption);
    const std::vector<std::string> shown(status.begin(), status.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        vdl::ui::kCopyingStatus + (base_ / "CamA/2012030501.mjpg").string()),
              shown.end());
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back(), "");
    // The next run keeps to the set time and not to the late start: 02:00:00 on 6 March, not
    // 02:00:05.
    EXPECT_NEAR(disk.BackupRunner().NextTime(),
                vdl::platform::EncodeDateTime({2012, 3, 6, 2, 0, 0, 0}), 1e-9);
    EXPECT_EQ(prompter.Count("message"), 0);
}

}  // namespace
