#include "alarms/manager/talarmmanager.h"

#include <gtest/gtest.h>

#include "alarms/manager/tests/alarmtestkit.h"

namespace {

using namespace std::chrono_literals;
using vdl::alarms::talarmsettingsrec;
using vdl::alarms::testkit::AlarmKit;
using vdl::alarms::testkit::ReadLines;
using vdl::alarms::testkit::SmallJpeg;
using vdl::alarms::testkit::WriteFile;
using vdl::engine::twebcam;
namespace fs = std::filesystem;

// Local alarms are counted by their alarms-log lines, remote ones by the camera's last remote
// alarm time (the program action with no program name starts a thread that does nothing).
talarmsettingsrec Counting() {
    talarmsettingsrec s;
    s.SetLogAlarm(true);
    s.SetRunProgram(true);
    return s;
}

class TalarmmanagerTest : public AlarmKit {
  protected:
    twebcam& Cam(const talarmsettingsrec& s, const std::string& name = "Piha") {
        auto& cam = AddCamera(name, [&](auto& rec) { SetAlarms(rec, s); });
        return cam;
    }
    std::size_t LocalRuns() const { return AlarmLogLines().size(); }
    // Counts remote runs by watching the camera's remote alarm time move.
    int RemoteRuns(twebcam& cam) {
        const double t = cam.LastRemoteAlarmTime.load();
        if (t != last_remote_) {
            last_remote_ = t;
            ++remote_runs_;
        }
        return remote_runs_;
    }
    double last_remote_ = 0;
    int remote_runs_ = 0;
};

// The exact line: the double spaces around "on" belong to it.
TEST_F(TalarmmanagerTest, AlarmsLogLineForAlarmAndLostConnection) {
    auto s = Counting();
    s.SetAlarmOnConnectionLost(true);
    Cam(s);
    Cam(s, "Portti");
    auto& m = Manager();
    const auto now = vdl::platform::ToLocal(clock_.Now());
    const std::string when =
        vdl::platform::FormatLongTime(now) + "  on  " + vdl::platform::FormatShortDate(now);
    m.MotionAlarm(0);
    m.ConnectionLostAlarm(1);
    EXPECT_EQ(AlarmLogLines(),
              (std::vector<std::string>{"Kamera1 : Piha Hälytys: " + when,
                                        "Kamera2 : Portti Poispäältä hälytys " + when}));
}

TEST_F(TalarmmanagerTest, StartGraceSilencesTheFirstFiveSeconds) {
    auto& cam = Cam(Counting());
    auto& m = Manager();
    MarkStarted(cam);
    Advance(4s);
    m.MotionAlarm(0);
    m.ConnectionLostAlarm(0);
    EXPECT_EQ(LocalRuns(), 0u);
    Advance(2s);
    m.MotionAlarm(0);
    EXPECT_EQ(LocalRuns(), 1u);
}

// Filter window 10 s: a lone event arms it, a second within the window raises, one 30 s later
// only arms it again.
TEST_F(TalarmmanagerTest, MotionFilterNeedsASecondEventWithinTheWindow) {
    auto s = Counting();
    s.SetFilterSingleEvents(true);
    s.SetFilterSeconds(10);
    auto& cam = Cam(s);
    auto& m = Manager();
    Advance(1h);
    m.MotionAlarm(0);
    EXPECT_EQ(LocalRuns(), 0u);
    EXPECT_NE(cam.LastMotionTime.load(), 0);
    Advance(4s);
    m.MotionAlarm(0);
    EXPECT_EQ(LocalRuns(), 1u);
    Advance(30s);
    m.MotionAlarm(0);
    EXPECT_EQ(LocalRuns(), 1u);
    Advance(9s);
    m.MotionAlarm(0);
    EXPECT_EQ(LocalRuns(), 2u);
}

// A camera-pushed alarm sets the camera's motion time itself just before it calls in: that
// counts as the first event, so the alarm goes through the filter at once.
TEST_F(TalarmmanagerTest, CameraPushedAlarmPassesTheFilter) {
    auto s = Counting();
    s.SetFilterSingleEvents(true);
    s.SetFilterSeconds(10);
    auto& cam = Cam(s);
    auto& m = Manager();
    cam.LastMotionTime = vdl::platform::ToDateTime(clock_.Now());
    m.MotionAlarm(0);
    EXPECT_EQ(LocalRuns(), 1u);
}

struct RateCase {
    std::int32_t rate;
    std::vector<int> at_seconds;
    std::vector<int> runs_at;
};

// Local and remote runs are limited alike (and separately).
TEST_F(TalarmmanagerTest, RateLimitTable) {
    const std::vector<RateCase> cases = {
        {2, {0, 90}, {0}},
        {2, {0, 121}, {0, 121}},
        {2, {0, 100, 125}, {0, 125}},  // a suppressed alarm does not move the time
        {-30, {0, 20, 31, 50, 62}, {0, 31, 62}},
        {0, {0, 1, 2}, {0, 1, 2}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        auto s = Counting();
        s.SetMaxAlarmRate(c.rate);
        auto& cam = Cam(s, "C" + std::to_string(i));
        const int index = static_cast<int>(i);
        auto& m = Manager();
        const std::size_t lines_before = LocalRuns();
        last_remote_ = 0;
        remote_runs_ = 0;
        int t = 0;
        std::vector<int> local_at, remote_at;
        for (const int at : c.at_seconds) {
            Advance(std::chrono::seconds(at - t));
            t = at;
            const std::size_t before = LocalRuns();
            const int remote_before = RemoteRuns(cam);
            m.MotionAlarm(index);
            if (LocalRuns() > before) local_at.push_back(at);
            if (RemoteRuns(cam) > remote_before) remote_at.push_back(at);
        }
        EXPECT_EQ(local_at, c.runs_at) << "case " << i;
        EXPECT_EQ(remote_at, c.runs_at) << "case " << i;
        EXPECT_EQ(LocalRuns() - lines_before, c.runs_at.size());
    }
    EXPECT_TRUE(Manager().WaitActionsIdle(30s));
}

// Setting the wall clock back an hour must not hold alarms back for that hour: grace time,
// filter and rate limit all measure real elapsed time.
TEST_F(TalarmmanagerTest, WallClockSetBackSilencesNothing) {
    auto s = Counting();
    s.SetMaxAlarmRate(2);
    auto& cam = Cam(s);
    auto fs_ = Counting();
    fs_.SetFilterSingleEvents(true);
    fs_.SetFilterSeconds(10);
    Cam(fs_, "Suodin");
    auto& m = Manager();
    MarkStarted(cam);
    Advance(6s);
    m.MotionAlarm(0);
    m.MotionAlarm(1);  // arms the filter
    EXPECT_EQ(LocalRuns(), 1u);

    clock_.SetWall(clock_.Now() - 1h);
    Advance(4s);
    m.MotionAlarm(1);  // 4 s after the last event, whatever the wall clock says
    EXPECT_EQ(LocalRuns(), 2u);
    Advance(117s);  // 121 s after the first alarm
    m.MotionAlarm(0);
    EXPECT_EQ(LocalRuns(), 3u);

    // And forward an hour: the rate limit still holds for its two real minutes.
    clock_.SetWall(clock_.Now() + 2h);
    Advance(10s);
    m.MotionAlarm(0);
    EXPECT_EQ(LocalRuns(), 3u);
}

TEST_F(TalarmmanagerTest, SwitchesMotionByteAndTestAlarm) {
    auto s = Counting();
    s.SetMaxAlarmRate(2);
    Cam(s);
    auto off = Counting();
    off.SetNoMotionAlarm(true);
    Cam(off, "Ei");
    auto& m = Manager();

    m.MotionAlarm(1);  // motion raises no alarm for this camera
    EXPECT_EQ(LocalRuns(), 0u);
    m.TestAlarm(1);  // but a test alarm does
    EXPECT_EQ(LocalRuns(), 1u);

    m.AlarmsOn = false;
    m.MotionAlarm(0);
    EXPECT_EQ(LocalRuns(), 1u);
    m.TestAlarm(0);  // the master switch does not stop a test alarm
    EXPECT_EQ(LocalRuns(), 2u);
    Advance(10s);
    m.TestAlarm(0);  // the rate limit does
    EXPECT_EQ(LocalRuns(), 2u);

    m.TestAlarm(7);  // no such camera: nothing
    EXPECT_EQ(LocalRuns(), 2u);
}

TEST_F(TalarmmanagerTest, LocalActionsInOrderAndGlobalSettings) {
    talarmsettingsrec global;
    global.SetPlaySound(true);
    global.SetSoundFile("/tmp/siren.wav");
    global.SetSelectCamera(true);
    global.SetOpenHomePage(true);
    AddCamera("Piha", [](auto& rec) {
        rec.SetUseGlobalAlarmSettings(true);
        rec.SetHomePagePath("index.html");
        rec.SetAddress("192.0.2.7");
    });
    auto& m = Manager();
    m.SetGlobalAlarmSettings(global);
    m.MotionAlarm(0);
    // Sound, then the camera shown, then its home page: one list in the order they ran.
    EXPECT_EQ(local_actions_, (std::vector<std::string>{"sound /tmp/siren.wav", "show 0",
                                                        "open http://192.0.2.7/index.html"}));
    EXPECT_TRUE(AlarmLogLines().empty());
}

// The lost-connection alarm: local actions straight away even inside the rate interval, no
// home page, no alarm picture.
TEST_F(TalarmmanagerTest, LostConnectionAlarm) {
    auto s = Counting();
    s.SetMaxAlarmRate(10);
    s.SetSelectCamera(true);
    s.SetOpenHomePage(true);
    s.SetAlarmOnConnectionLost(true);
    auto& cam = Cam(s);
    WriteFile(fs::path(cam.CameraFolder()) / "lastpic.jpg", SmallJpeg());
    auto& m = Manager();
    m.ConnectionLostAlarm(0);
    Advance(5s);
    m.ConnectionLostAlarm(0);
    EXPECT_EQ(LocalRuns(), 2u);
    EXPECT_EQ(window_.shown.size(), 2u);
    EXPECT_TRUE(window_.opened.empty());
    EXPECT_FALSE(fs::exists(fs::path(cam.RecordFolder()) / "lastalm.jpg"));

    auto no = Counting();
    Cam(no, "Ei");
    m.ConnectionLostAlarm(1);  // byte 1290 off: nothing
    EXPECT_EQ(LocalRuns(), 2u);
}

// With local alarms switched off an alarm still refreshes the alarm picture and runs the
// remote actions; a missing last picture leaves the old alarm picture.
TEST_F(TalarmmanagerTest, AlarmPictureAndLocalSwitchOff) {
    auto& cam = Cam(Counting());
    auto& m = Manager();
    m.LocalAlarmsOn = false;
    const fs::path lastpic = fs::path(cam.CameraFolder()) / "lastpic.jpg";
    const fs::path lastalm = fs::path(cam.RecordFolder()) / "lastalm.jpg";
    const auto first = SmallJpeg(true);
    WriteFile(lastpic, first);
    m.MotionAlarm(0);
    EXPECT_EQ(vdl::platform::ReadWholeFile(lastalm), first);
    EXPECT_EQ(LocalRuns(), 0u);
    EXPECT_NE(cam.LastRemoteAlarmTime.load(), 0);

    fs::remove(lastpic);
    Advance(1s);
    m.MotionAlarm(0);
    EXPECT_EQ(vdl::platform::ReadWholeFile(lastalm), first);

    m.RemoteAlarmsOn = false;
    const double remote = cam.LastRemoteAlarmTime.load();
    Advance(1s);
    m.MotionAlarm(0);
    EXPECT_EQ(cam.LastRemoteAlarmTime.load(), remote);
    EXPECT_TRUE(m.WaitActionsIdle(30s));
}

// A remote action whose busy flag is set is not started and not queued.
TEST_F(TalarmmanagerTest, BusyFlagsKeepSecondActionsFromStarting) {
    auto s = talarmsettingsrec{};
    s.SetCallHttp(true);
    s.SetHttpRequest("127.0.0.1:1/x");
    auto& cam = Cam(s);
    auto& m = Manager();
    m.HttpCallBusy() = true;
    m.MotionAlarm(0);
    EXPECT_EQ(m.RunningActions(), 0u);
    EXPECT_TRUE(m.HttpCallBusy());
    (void)cam;
}

}  // namespace
