// The schedules: the record's bytes, the cell of a local time, the once-a-minute evaluation on
// a fake clock and the three appliers against fake targets.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "alarms/schedules/scheduler.h"
#include "alarms/schedules/tschedulerec.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "testing/fakeclock.h"
#include "testing/golden.h"
#include "testing/temphome.h"

namespace {

using namespace vdl::alarms;
using vdl::platform::FromLocal;
using vdl::platform::LocalDateTime;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 2026-03-02 is a Monday.
LocalDateTime At(int day_of_march, int hour, int minute, int second = 0) {
    return LocalDateTime{2026, 3, day_of_march, hour, minute, second, 0};
}

TEST(ScheduleRecord, BytesOfTitleAndCells) {
    tschedulerec rec = tschedulerec::Blank();
    rec.SetTitle("Arki");
    rec.SetCell(1, 0, 'M');
    rec.SetCell(3, 27, 'R');
    rec.SetCell(7, 47, 'O');
    // 336 is 7 x 48. Day 3 slot 27 is cell 48 * 2 + 27 = 123, at byte 379 of the record; day 7
    // slot 47 is cell 335, at byte 591, the last one.
    std::vector<std::uint8_t> cells(336, ' ');
    cells[0] = 'M';
    cells[48 * 2 + 27] = 'R';
    cells[48 * 6 + 47] = 'O';
    EXPECT_TRUE(vdl::testing::BytesEqual(
        rec.bytes, vdl::testing::ImageOf(592, {vdl::testing::TextPatch(0, "Arki"), {256, cells}})));
    // A file cut short is no record; one longer than the record yields its first 592 bytes.
    std::vector<std::uint8_t> bytes(rec.bytes.begin(), rec.bytes.end());
    // One byte below the record size is already refused.
    EXPECT_FALSE(tschedulerec::FromBytes(std::span(bytes).first(591)));
    bytes.push_back('x');
    EXPECT_EQ(tschedulerec::FromBytes(bytes), rec);
}

// Pins both sides of the half-hour border, 13:29 in slot 13 * 2 = 26 and 13:30 in slot 27, and the
// wrap from Sunday's last slot to Monday's first.
TEST(ScheduleCell, DayAndSlotOfLocalTimes) {
    struct Case {
        LocalDateTime t;
        ScheduleCell cell;
    } cases[] = {
        {At(4, 13, 29), {3, 26}},  // Wednesday
        {At(4, 13, 30), {3, 27}},
        {At(8, 0, 0), {7, 0}},     // Sunday
        {At(8, 23, 59), {7, 47}},
        {At(9, 0, 0), {1, 0}},     // Monday: the next day's row at midnight
        {At(7, 12, 0), {6, 24}},   // Saturday
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellAt(c.t), c.cell) << c.t.day << " " << c.t.hour << ":" << c.t.minute;
}

// One object plays both interfaces, so camera, alarm and patrol calls land in a single list and
// their order can be compared. EndIfIdle and RefreshCamera leave no trace, so no test here checks
// them.
struct FakeTargets final : ScheduleTargets, PatrolTarget {
    std::vector<CameraScheduleSettings> cameras;
    std::vector<std::string> calls;
    std::vector<std::string> events;
    std::vector<std::string> errors;
    // 0 matches no camera, as the numbers start at 1.
    int fail_camera = 0;  // its Camera() throws

    int CameraCount() const override { return static_cast<int>(cameras.size()); }
    CameraScheduleSettings Camera(int n) const override {
        if (n == fail_camera) throw std::runtime_error("camera gone");
        return cameras.at(static_cast<std::size_t>(n - 1));
    }
    void StartCamera(int n, int mode) override {
        calls.push_back("start " + std::to_string(n) + " " + std::to_string(mode));
    }
    void StopCamera(int n) override { calls.push_back("stop " + std::to_string(n)); }
    void EndIfIdle() override {}
    void RefreshCamera(int) override {}
    void SetAlarmSwitches(bool l, bool r, bool m) override {
        // Local on, remote off and master on reads "alarms L-on".
        calls.push_back(std::string("alarms ") + (l ? "L" : "-") + (r ? "E" : "-") +
                        (m ? "on" : "off"));
    }
    void EventLog(const std::string& line) override { events.push_back(line); }
    void ErrorLog(const std::string& line) override { errors.push_back(line); }
    void StartPatrol(int n) override { calls.push_back("patrol " + std::to_string(n)); }
    void StopPatrol(int n) override { calls.push_back("patrol-stop " + std::to_string(n)); }
    void SendPatrolPreset(int n, int p) override {
        calls.push_back("preset " + std::to_string(n) + " " + std::to_string(p));
    }
};

class SchedulerTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        folder_ = Temp() / "home";
        fs::create_directories(folder_);
        // Wall time 13:29:10 leaves 50 s until the minute and the half-hour cell change, which the
        // tick test relies on.
        clock_.SetWall(FromLocal(At(4, 13, 29, 10)));  // Wednesday, cell (3, 26)
    }
    // A schedule whose every cell is fill, with cell (3, 26) set to now.
    void Write(const std::string& file, const std::string& title, char now, char fill = ' ') {
        tschedulerec rec = tschedulerec::Blank();
        rec.SetTitle(title);
        for (int d = 1; d <= 7; ++d)
            for (int s = 0; s < 48; ++s) rec.SetCell(d, s, fill);
        // Set after the fill, which would otherwise overwrite it.
        rec.SetCell(3, 26, now);
        WriteScheduleFile(folder_ / file, rec);
    }
    CameraScheduleSettings Cam(const std::string& name, const std::string& schedule) {
        CameraScheduleSettings c;
        c.name = name;
        c.follow_schedule = true;
        c.schedule_name = schedule;
        return c;
    }
    // Each call yields a scheduler with empty lists and no previous run. The same fake is passed
    // as camera target and as patrol target.
    Scheduler Make() { return Scheduler(folder_, clock_, targets_, targets_); }

    fs::path folder_;
    vdl::testing::FakeClock clock_;
    FakeTargets targets_;
};

// "motion" and "WATCH" find "Motion" and "Watch", so titles match whatever their case. Camera 5
// lost its connection and is therefore stopped before its start, and camera 6 does not follow a
// schedule and gets no call.
TEST_F(SchedulerTest, CameraLettersStartStopAndRestartALostConnection) {
    Write("a.sch", "Motion", 'M');
    Write("b.sch", "Watch", 'O');
    Write("c.sch", "All", 'R');
    Write("d.sch", "Off", ' ');
    targets_.cameras = {Cam("Piha", "motion"), Cam("Katu", "WATCH"), Cam("Halli", "All"),
                        Cam("Ovi", "Off"), Cam("Ulko", "Motion")};
    targets_.cameras[4].connection_lost = true;
    CameraScheduleSettings idle = Cam("Vapaa", "Motion");
    idle.follow_schedule = false;
    targets_.cameras.push_back(idle);
    Scheduler s = Make();
    s.ApplyCameraSchedules();
    EXPECT_EQ(targets_.calls, (std::vector<std::string>{"start 1 254", "start 2 255",
                                                         "start 3 0", "stop 4", "stop 5",
                                                         "start 5 254"}));
    EXPECT_TRUE(targets_.events.empty());
}

// Five cameras cover the ways a name can resolve: equal titles, a file without a title found by
// its file name, no match at all, and a file too short to hold a record. The last camera shows
// that the pass goes on after the failed one.
TEST_F(SchedulerTest, MissingFileLineEqualTitlesAndEmptyTitle) {
    Write("A.sch", "Yö", 'M');
    Write("b.SCH", "yö", 'R');  // listed after A.sch: the last of equal titles wins
    Write("nimeton.sch", "", 'O');
    Write("short.sch", "Lyhyt", 'M');
    // 300 bytes is less than the 592 of a record, so the file is listed without one and its
    // camera's step throws.
    fs::resize_file(folder_ / "short.sch", 300);  // a save that died half-way
    targets_.cameras = {Cam("Piha", "YÖ"), Cam("Katu", "nimeton.sch"), Cam("Ovi", "Puuttuu"),
                        Cam("Halli", "short.sch"), Cam("Talli", "nimeton.sch")};
    Scheduler s = Make();
    s.ApplyCameraSchedules();
    // Camera 1 takes 'R' from b.SCH, hence mode 0 and not the 254 that A.sch would give. Cameras 3
    // and 4 get neither a start nor a stop.
    EXPECT_EQ(targets_.calls,
              (std::vector<std::string>{"start 1 0", "start 2 255", "start 5 255"}));
    ASSERT_EQ(targets_.events.size(), 1u);
    // An unmatched name is looked up as an empty file name, so the line shows the folder with its
    // trailing separator.
    EXPECT_EQ(targets_.events[0],
              "Aikataulutiedosto: \"" + (folder_ / "").string() + "\" ei löytynyt kameralle \"Ovi\"");
    // The short file (listed under its file name, its title unreadable) ended only its own
    // camera's step.
    EXPECT_EQ(targets_.errors.size(), 1u);
}

// The applier is called directly, outside any guard, so a record that could not be read would fail
// the test with an exception.
TEST_F(SchedulerTest, AlarmLettersSetTheSwitchesWithoutAGate) {
    struct Case {
        char c;
        const char* call;
    } cases[] = {{'A', "alarms LEon"}, {'L', "alarms L-on"}, {'E', "alarms -Eon"},
                 {' ', "alarms --off"}};
    for (const auto& c : cases) {
        tschedulerec rec = tschedulerec::Blank();
        rec.SetCell(3, 26, c.c);
        WriteScheduleFile(folder_ / "ALARMS.ASD", rec);
        // The fake outlives the loop's schedulers, so the previous letter's call has to be
        // cleared.
        targets_.calls.clear();
        Make().ApplyAlarmSchedule();
        EXPECT_EQ(targets_.calls, std::vector<std::string>{c.call}) << c.c;
    }
    fs::remove(folder_ / "ALARMS.ASD");
    targets_.calls.clear();
    Make().ApplyAlarmSchedule();
    EXPECT_TRUE(targets_.calls.empty());  // no file: the switches are left alone
}

// Covers a start, a stop followed by a preset, a plain stop and a schedule that does not exist.
// The last one must leave its patrol alone and only write an event line.
TEST_F(SchedulerTest, PatrolLetters) {
    Write("p.psc", "Kierros", 'P');
    Write("q.psc", "Kolme", '3');
    Write("r.psc", "Ei", ' ');
    auto patrol = [](const std::string& schedule) {
        CameraScheduleSettings c;
        c.name = "Kupoli";
        c.patrol_by_schedule = true;
        c.patrol_schedule_name = schedule;
        return c;
    };
    targets_.cameras = {patrol("Kierros"), patrol("kolme"), patrol("Ei"), patrol("Puuttuu")};
    Scheduler s = Make();
    s.ApplyPatrolSchedules();
    EXPECT_EQ(targets_.calls, (std::vector<std::string>{"patrol 1", "patrol-stop 2",
                                                         "preset 2 3", "patrol-stop 3"}));
    ASSERT_EQ(targets_.events.size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // path open.
    EXPECT_EQ(targets_.events[0].rfind("Partiointiaikataulun tiedosto \"", 0), 0u);
}

// Counts evaluations as the tick runs on the fake clock.
TEST_F(SchedulerTest, OneRunPerMinuteChangeOnTheMonotonicClock) {
    // The fill is 'M' too, so an evaluation starts the camera in whatever cell the clock stands.
    // That makes a new entry in calls a reliable sign of a run, even after the wall clock is moved
    // by an hour.
    Write("a.sch", "Motion", 'M', 'M');
    targets_.cameras = {Cam("Piha", "Motion")};
    Scheduler s = Make();
    int runs = 0;
    auto tick = [&] {
        const auto before = targets_.calls.size();
        s.Tick();
        if (targets_.calls.size() != before) ++runs;
    };
    s.ForceNextEvaluation();
    tick();  // switched on: at once
    EXPECT_EQ(runs, 1);
    clock_.Advance(50s);  // 13:30:00, a new minute, but only 50 s later
    // Minute 13:30 is refused but remembered, so a further tick within it would not try again.
    tick();
    EXPECT_EQ(runs, 1);
    // 111 s after the first run and in a new minute, so both conditions hold.
    clock_.Advance(61s);  // 13:31:01
    tick();
    EXPECT_EQ(runs, 2);
    for (int i = 0; i < 30; ++i) {  // the same minute: nothing
        clock_.Advance(1s);
        tick();
    }
    EXPECT_EQ(runs, 2);

    // Wall clock set back an hour: the next change of minute still runs once 60 s have passed.
    clock_.SetWall(clock_.Now() - 1h);
    // The wall now reads 12:31:31. The stamp differs, but only 30 s have passed since the run at
    // 13:31:01, so this tick is refused.
    tick();
    // 12:32:02 by the wall and 61 s after the last run.
    clock_.Advance(31s);
    tick();
    EXPECT_EQ(runs, 3);
    // Set forward an hour: no second run within seconds.
    clock_.SetWall(clock_.Now() + 1h);
    clock_.Advance(2s);
    // 13:32:04 is a new minute, but the last run was 2 s ago.
    tick();
    EXPECT_EQ(runs, 3);
    // 13:33:04, now 62 s after the last run.
    clock_.Advance(60s);
    tick();
    EXPECT_EQ(runs, 4);

    // Switching on again evaluates at once even within 60 s.
    clock_.Advance(5s);
    // It is 13:33:09, the same minute as the last run and 5 s after it; clearing the last run
    // lifts both the minute check and the 60 s limit.
    s.ForceNextEvaluation();
    tick();
    EXPECT_EQ(runs, 5);
}

// Sunday's last cell starts the camera and Monday's first one stops it, so the two calls prove
// that the row changed along with the slot.
TEST_F(SchedulerTest, MidnightTakesTheNextDaysRow) {
    tschedulerec rec = tschedulerec::Blank();
    rec.SetTitle("Vaihto");
    rec.SetCell(7, 47, 'M');
    rec.SetCell(1, 0, ' ');
    WriteScheduleFile(folder_ / "v.sch", rec);
    targets_.cameras = {Cam("Piha", "Vaihto")};
    clock_.SetWall(FromLocal(At(8, 23, 59, 30)));  // Sunday
    Scheduler s = Make();
    s.ForceNextEvaluation();
    s.Tick();
    // 61 s, because a step of exactly 60 s would still be refused.
    clock_.Advance(61s);  // Monday 00:00:31
    s.Tick();
    EXPECT_EQ(targets_.calls, (std::vector<std::string>{"start 1 254", "stop 1"}));
}

// Camera 1 throws when its settings are asked for. Its guard logs the exception's own text, and
// camera 2 is still started.
TEST_F(SchedulerTest, AFailingCameraEndsOnlyItsStep) {
    Write("a.sch", "Motion", 'M');
    targets_.cameras = {Cam("Piha", "Motion"), Cam("Katu", "Motion")};
    targets_.fail_camera = 1;
    Make().ApplyCameraSchedules();
    EXPECT_EQ(targets_.calls, std::vector<std::string>{"start 2 254"});
    EXPECT_EQ(targets_.errors, std::vector<std::string>{"camera gone"});
}

}  // namespace
