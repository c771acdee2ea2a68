// The scheduler in the station: stage two switches it on or holds it back for the online
// role, schedules start and stop cameras and switch the alarms through the twins (no prompt
// with an operator password set), going online runs the twins, and the close saves the switch.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alarms/schedules/tschedulerec.h"
#include "engine/camera/twebcam.h"
#include "engine/manager/webcamsdef.h"
#include "ui/tests/alarmstationfixture.h"

namespace {

namespace fs = std::filesystem;
using vdl::alarms::tschedulerec;
using vdl::ui::Station;

// Schedule files and camera records are written to the temporary home, then a station is taken
// through InitSystem and Timer3Timer, and its scheduler, cameras and alarms are inspected. The
// order matters: role, saved switches and passwords are set on the context between the two calls,
// because the second one decides whether the scheduler runs. After that the tests call schedule
// passes, button clicks and the close directly instead of waiting for the timer.
class StationSchedulerTest : public vdl::ui::testkit::AlarmStationTest {
  protected:
    // Fills the whole week with one code, so the outcome is the same at whatever day and hour the
    // test runs. Days count from 1 and the 48 slots of a day from 0.
    void WriteSchedule(const std::string& file, const std::string& title, char every) {
        tschedulerec rec = tschedulerec::Blank();
        rec.SetTitle(title);
        for (int d = 1; d <= 7; ++d)
            for (int s = 0; s < 48; ++s) rec.SetCell(d, s, every);
        vdl::alarms::WriteScheduleFile(Home() / file, rec);
    }
    // The camera refers to its schedule by title, not by file name. The record has to be on disk
    // before the station is initialised.
    void WriteScheduledCamera(const std::string& schedule) {
        auto rec = vdl::engine::twebcamsettings::DefaultSettings("Piha");
        rec.SetFollowSchedule(true);
        rec.SetScheduleName(schedule);
        vdl::engine::WebcamsDef::InFolder(Home()).Append(rec);
    }
};

// Each row needs a request to switch on (the parameter, the saved switch or the forced flag)
// before the role counts. With a request, roles 2 and 4 switch on at once, while 1 and 3 only mark
// the scheduler as deferred; without one, as in the first row, both results stay false.
TEST_F(StationSchedulerTest, StageTwoSwitchesOnOrHoldsBackByRole) {
    struct Row {
        std::vector<std::string> params;
        bool was_on, forced;
        std::uint8_t role;
        bool on, deferred;
    } rows[] = {
        {{}, false, false, 4, false, false},
        {{"-AJASTIN"}, false, false, 4, true, false},
        {{"-AJASTIN"}, false, false, 2, true, false},
        {{"-AJASTIN"}, false, false, 1, false, true},
        {{"-AJASTIN"}, false, false, 3, false, true},
        {{}, true, false, 4, true, false},
        {{}, false, true, 3, false, true},
    };
    for (const Row& row : rows) {
        // Names the failing row: the parameter count and the two flags as digits, so the second
        // row reads "100 role 4".
        SCOPED_TRACE(std::to_string(row.params.size()) + std::to_string(row.was_on) +
                     std::to_string(row.forced) + " role " + std::to_string(row.role));
        Station& s = Make(row.params);
        ASSERT_TRUE(s.InitSystem());
        EXPECT_EQ(s.Context().FailoverRole, 4);  // failover is off in a fresh registry
        s.Context().FailoverRole = row.role;
        s.Context().Extra1.SetSchedulerWasOn(row.was_on);
        s.Context().Extra1.SetForceSchedulerOn(row.forced);
        s.Timer3Timer();
        EXPECT_EQ(s.Scheduler().On(), row.on);
        EXPECT_EQ(s.Scheduler().scheduletimer().isActive(), row.on);
        EXPECT_EQ(s.Context().SchedulerDeferred, row.deferred);
        // Ends this row's station before the next is made, so no state carries over; the reference
        // s is dead from here.
        station_.reset();
    }
}

TEST_F(StationSchedulerTest, SchedulesSteerCamerasAndAlarmsWithoutAPrompt) {
    // The title differs in case from the name the camera carries, including the Ö, so the lookup
    // must ignore case beyond ASCII.
    WriteSchedule("piha.sch", "Yövahti", 'M');
    WriteScheduledCamera("YÖVAHTI");
    tschedulerec alarms = tschedulerec::Blank();
    for (int d = 1; d <= 7; ++d)
        for (int sl = 0; sl < 48; ++sl) alarms.SetCell(d, sl, 'E');
    vdl::alarms::WriteScheduleFile(Home() / "ALARMS.ASD", alarms);

    Station& s = Make({"-AJASTIN"});
    ASSERT_TRUE(s.InitSystem());
    UsePasswords(s.Context(), true);
    s.Timer3Timer();
    ASSERT_TRUE(s.Scheduler().On());
    vdl::engine::twebcam* cam = s.WebcamManager()->CameraByIndex(1);
    ASSERT_NE(cam, nullptr);
    // No tick has been waited for: switching on must itself apply both the camera and the alarm
    // schedules.
    EXPECT_TRUE(cam->Running.load());
    EXPECT_EQ(cam->EffectiveMode(), 254);
    EXPECT_TRUE(s.AlarmManager()->AlarmsOn.load());
    EXPECT_FALSE(s.AlarmManager()->LocalAlarmsOn.load());
    EXPECT_TRUE(s.AlarmManager()->RemoteAlarmsOn.load());
    EXPECT_TRUE(s.Alarms().AlarmButtonDown());

    // A " " slot stops the camera; an alarm " " switches everything off. Still no prompt,
    // though an operator password is set.
    WriteSchedule("piha.sch", "Yövahti", ' ');
    for (int d = 1; d <= 7; ++d)
        for (int sl = 0; sl < 48; ++sl) alarms.SetCell(d, sl, ' ');
    vdl::alarms::WriteScheduleFile(Home() / "ALARMS.ASD", alarms);
    // Both passes are called by hand and must pick up the files just rewritten, not the contents
    // applied at switch-on.
    s.Scheduler().Schedules().ApplyAlarmSchedule();
    s.Scheduler().Schedules().ApplyCameraSchedules();
    EXPECT_FALSE(s.WebcamManager()->CameraByIndex(1)->Running.load());
    EXPECT_FALSE(s.AlarmManager()->AlarmsOn.load());
    EXPECT_FALSE(s.AlarmManager()->LocalAlarmsOn.load());
    EXPECT_FALSE(s.Alarms().AlarmButtonDown());
    EXPECT_EQ(prompter_.Count("password"), 0);
}

TEST_F(StationSchedulerTest, ButtonGateRefusalLeavesTheSchedulerOff) {
    Station& s = Make();
    ASSERT_TRUE(s.InitSystem());
    UsePasswords(s.Context(), false);
    // Starts as true so that the false expected after the refusal can only come from a ShowButton
    // call.
    bool shown = true;
    s.Scheduler().ShowButton = [&](bool on) { shown = on; };
    prompter_.TypeNext("ahven");  // wrong
    // A wrong password leaves the click by an exception, and the button must be put back up before
    // it escapes. The second click then works without any reset.
    EXPECT_THROW(s.Scheduler().ToolButton1Click(true), std::exception);
    EXPECT_FALSE(s.Scheduler().On());
    EXPECT_FALSE(shown);
    EXPECT_FALSE(s.Scheduler().scheduletimer().isActive());
    prompter_.TypeNext("kala");
    s.Scheduler().ToolButton1Click(true);
    EXPECT_TRUE(s.Scheduler().On());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(s.Scheduler().scheduletimer().isActive());
}

TEST_F(StationSchedulerTest, GoingOnlineRunsTheTwinsAndTheHeldBackScheduler) {
    vdl::ui::testkit::WriteCameras(Home(), {"Piha", "Katu"});
    Station& s = Make({"-AJASTIN"});
    ASSERT_TRUE(s.InitSystem());
    UsePasswords(s.Context(), true);
    // Set before Timer3Timer, since the default role 4 would switch the scheduler on at once and
    // leave nothing held back for BecomeOnline to release.
    s.Context().FailoverRole = 3;
    s.Timer3Timer();
    ASSERT_TRUE(s.Context().SchedulerDeferred);
    ASSERT_FALSE(s.Scheduler().On());
    s.Failover().BecomeOnline();
    EXPECT_EQ(view_.caption, "Vardolin Professional : ONLINE");
    EXPECT_EQ(s.WebcamManager()->RunningCount(), 2);
    EXPECT_TRUE(s.Scheduler().On());
    EXPECT_EQ(prompter_.Count("password"), 0);
    const auto log = vdl::platform::ReadWholeFile(Home() / "alarms.txt");
    ASSERT_TRUE(log);
    const std::string text(log->begin(), log->end());
    EXPECT_NE(text.find("  "), std::string::npos);
    EXPECT_NE(text.find(" : Started operating as ONLINE\r\n"), std::string::npos) << text;
}

TEST_F(StationSchedulerTest, CloseSavesTheSwitchAndStopsTheTick) {
    {
        Station& s = Make({"-AJASTIN"});
        ASSERT_TRUE(s.InitSystem());
        s.Timer3Timer();
        ASSERT_TRUE(s.Scheduler().On());
        s.FormClose();
        EXPECT_FALSE(s.Scheduler().scheduletimer().isActive());
        // Read back through a fresh tregconfig, so the value comes from storage and not from the
        // station's context. Stopping the timer at close must not be saved as switching the
        // scheduler off.
        vdl::engine::textra1rec stored;
        vdl::engine::tregconfig().ReadExtra1(stored);
        EXPECT_TRUE(stored.SchedulerWasOn());
    }
    // Made without -AJASTIN, so the stored switch is what turns the scheduler on here.
    Station& again = Make();
    ASSERT_TRUE(again.InitSystem());
    again.Timer3Timer();
    EXPECT_TRUE(again.Scheduler().On());  // restored from the saved switch
}

}  // namespace
