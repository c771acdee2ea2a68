// The alarm manager in the station: made after the camera manager from the stored records,
// switched on in stage two, saved at close and freed before the cameras; and a real camera's
// motion that ends as one mail at a local mail server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include "alarms/manager/talarmsettingsrec.h"
#include "engine/settings/tregconfig.h"
#include "engine/camera/tstreamthread.h"
#include "engine/manager/webcamsdef.h"
#include "platform/files.h"
#include "testing/localpeers.h"
#include "testing/pythonpeer.h"
#include "testing/sourcedir.h"
#include "ui/tests/smtpmails.h"
#include "ui/tests/alarmstationfixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::alarms::talarmsettingsrec;
using vdl::engine::tregconfig;
using vdl::ui::Station;
using vdl::ui::testkit::WaitUntil;

std::ptrdiff_t IndexInTrace(const std::vector<std::string>& trace, const std::string& name) {
    const auto it = std::find(trace.begin(), trace.end(), name);
    return it == trace.end() ? -1 : it - trace.begin();
}

void StoreGlobalAlarms(const talarmsettingsrec& rec) {
    vdl::engine::GalmsetImage image;
    image.bytes = rec.bytes;
    tregconfig().WriteAlarmSettings(image);
}

using StationAlarmsTest = vdl::ui::testkit::AlarmStationTest;

// GALMSET is read before the camera manager exists and reaches the alarm manager, which the
// context then holds for the frame road.
TEST_F(StationAlarmsTest, AlarmManagerFollowsTheCameraManagerWithTheStoredSettings) {
    talarmsettingsrec global;
    global.SetMaxAlarmRate(7);
    global.SetLogAlarm(true);
    StoreGlobalAlarms(global);
    Station& s = Make();
    ASSERT_TRUE(s.InitSystem());
    const auto& t = s.Trace();
    EXPECT_LT(IndexInTrace(t, "records"), IndexInTrace(t, "camera-manager"));
    EXPECT_EQ(IndexInTrace(t, "alarm-manager"), IndexInTrace(t, "camera-manager") + 1);
    ASSERT_NE(s.AlarmManager(), nullptr);
    EXPECT_EQ(s.Context().AlarmManager, s.AlarmManager());
    EXPECT_EQ(s.AlarmManager()->GlobalAlarmSettings().bytes, global.bytes);
    // Alarms start switched off, local and remote switches on.
    EXPECT_FALSE(s.AlarmManager()->AlarmsOn);
    EXPECT_TRUE(s.AlarmManager()->LocalAlarmsOn);
    EXPECT_TRUE(s.AlarmManager()->RemoteAlarmsOn);
    const auto absent = Station::AbsentStartupSteps();
    for (const auto& step : absent) EXPECT_EQ(step.find("alarm"), std::string::npos) << step;
}

// Stage two presses the alarm button for "-HÄLYTYKSET" (any case, more characters after it),
// EXTRA1 AlarmsWereOn or ForceAlarmsOn, without asking the operator password.
TEST_F(StationAlarmsTest, StageTwoSwitchesAlarmsOn) {
    struct Row {
        std::vector<std::string> params;
        bool were_on, forced, on;
    };
    const Row rows[] = {
        {{}, false, false, false},
        {{"-HÄLYTYKSET"}, false, false, true},
        {{"-hälytykset2"}, false, false, true},
        {{"-HÄLYTYS"}, false, false, false},
        {{}, true, false, true},
        {{}, false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.params.empty() ? std::string("-") : row.params[0]) + " " +
                     std::to_string(row.were_on) + std::to_string(row.forced));
        Station& s = Make(row.params);
        ASSERT_TRUE(s.InitSystem());
        UsePasswords(s.Context(), false);
        s.Context().Extra1.SetAlarmsWereOn(row.were_on);
        s.Context().Extra1.SetForceAlarmsOn(row.forced);
        s.Timer3Timer();
        EXPECT_EQ(s.Alarms().AlarmButtonDown(), row.on);
        EXPECT_EQ(s.AlarmManager()->AlarmsOn.load(), row.on);
        EXPECT_EQ(prompter_.Count("password"), 0);
        if (row.on) {
            EXPECT_LT(IndexInTrace(s.Trace(), "alarms-on"), IndexInTrace(s.Trace(), "kick"));
        }
        EXPECT_FALSE(s.Gates().OperatorGateSuspended());
        station_.reset();
    }
}

// The button's state is saved at close and restored by the next start; the alarm manager is
// gone before the camera manager.
TEST_F(StationAlarmsTest, CloseSavesTheSwitchAndFreesTheAlarmManagerFirst) {
    vdl::ui::testkit::WriteCameras(Home(), {"Piha"});
    {
        Station& s = Make({"-HÄLYTYKSET", "-AUTOKÄYNNISTYS"});
        ASSERT_TRUE(s.InitSystem());
        s.Timer3Timer();
        ASSERT_TRUE(s.Alarms().AlarmButtonDown());
        s.FormClose();
        const auto& t = s.Trace();
        ASSERT_GE(IndexInTrace(t, "free-alarm-manager"), 0);
        EXPECT_LT(IndexInTrace(t, "free-alarm-manager"), IndexInTrace(t, "free-camera-manager"));
        EXPECT_EQ(s.Context().AlarmManager, nullptr);
        EXPECT_EQ(s.AlarmManager(), nullptr);
        vdl::engine::textra1rec stored;
        tregconfig().ReadExtra1(stored);
        EXPECT_TRUE(stored.AlarmsWereOn());
    }
    Station& again = Make();
    ASSERT_TRUE(again.InitSystem());
    EXPECT_FALSE(again.AlarmManager()->AlarmsOn);
    again.Timer3Timer();
    EXPECT_TRUE(again.AlarmManager()->AlarmsOn);
    again.Alarms().alarmbtnClick(false);
    again.FormClose();
    vdl::engine::textra1rec stored;
    tregconfig().ReadExtra1(stored);
    EXPECT_FALSE(stored.AlarmsWereOn());
}

// ---- A real camera --------------------------------------------------------------------------

using vdl::ui::testkit::Mails;

int AlarmLines(const fs::path& log) {
    std::ifstream in(log);
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l.find("Hälytys:") != std::string::npos;
    return n;
}

class StationCameraAlarmsTest : public StationAlarmsTest {
  protected:
    void SetUp() override {
        StationAlarmsTest::SetUp();
        if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "no ffmpeg";
        saved_step_ = vdl::engine::tstreamthread::ReconnectStepMs.load();
        // A camera asked before its ffmpeg listens tries again soon.
        vdl::engine::tstreamthread::ReconnectStepMs = 50;
        port_ = vdl::testing::FreeLocalPort();
        server_ = std::make_unique<vdl::testing::FfmpegMjpegServer>(
            port_, vdl::testing::FfmpegMjpegServer::Options{
                       .size = "320x240", .rate = 10, .restart = true});
        auto rec = vdl::engine::twebcamsettings::DefaultSettings("Piha");
        rec.SetAddress("127.0.0.1:" + std::to_string(port_));
        rec.SetStreamPath("video.mjpg");
        rec.SetConnectionType(0);
        rec.SetRecordMode(254);
        rec.SetUseGlobalAlarmSettings(true);
        ASSERT_TRUE(vdl::engine::WebcamsDef::InFolder(Home()).Append(rec).has_value());
    }
    void TearDown() override {
        station_.reset();
        server_.reset();
        vdl::engine::tstreamthread::ReconnectStepMs = saved_step_;
        StationAlarmsTest::TearDown();
    }

    // Stage two with the alarms switched on by the command line, then the camera in motion
    // detection.
    Station& StartWithMotionCamera() {
        Station& s = Make({"-HÄLYTYKSET"}, vdl::engine::tstreamthread::Factory());
        EXPECT_TRUE(s.InitSystem());
        s.Timer3Timer();
        EXPECT_TRUE(s.AlarmManager()->AlarmsOn);
        s.WebcamManager()->StartCamera(1, 254);
        return s;
    }

    int port_ = 0;
    int saved_step_ = 0;
    std::unique_ptr<vdl::testing::FfmpegMjpegServer> server_;
};

// Motion of the moving test picture raises an alarm once the start-up grace is over; its one
// mail with the picture reaches the mail server, and the hour's rate limit stops any more.
TEST_F(StationCameraAlarmsTest, MotionAlarmLandsOneMail) {
    const fs::path out = Temp() / "smtp";
    fs::create_directories(out);
    vdl::testing::PythonPeer smtp(vdl::testing::SourceDir() + "/testing/smtppeer.py",
                                  {out.string()});
    vdl::engine::textra1rec extra1 = vdl::engine::textra1rec::Defaults();
    tregconfig().ReadExtra1(extra1);
    extra1.SetSmtpServer("127.0.0.1:" + std::to_string(smtp.Port()));
    extra1.SetMailFrom("vahti@example.com");
    tregconfig().WriteExtra1(extra1);
    talarmsettingsrec global;
    global.SetSendMail(true);
    global.SetAttachPicture(true);
    global.SetMailPictureCount(1);
    global.SetMailPauseMs(100);
    global.SetMailRecipients("piha@example.com");
    global.SetMailSubject("Liikettä kamerassa <CAMNAME>");
    global.SetLogAlarm(true);
    global.SetMaxAlarmRate(60);  // one alarm an hour
    // A second motion event within a minute raises the alarm; every later event moves the
    // camera's LastMotionTime, which shows the motion going on.
    global.SetFilterSingleEvents(true);
    global.SetFilterSeconds(60);
    StoreGlobalAlarms(global);

    Station& s = StartWithMotionCamera();
    ASSERT_TRUE(WaitUntil([&] { return !Mails(out).empty(); }, 120s)) << "no alarm mail";
    const fs::path log = s.Context().AlarmLog.FileName();
    // Motion goes on; the limit lets no second alarm through while it does.
    const auto* cam = s.WebcamManager()->CameraByIndex(1);
    const double first_motion = cam->LastMotionTime.load();
    ASSERT_TRUE(WaitUntil([&] { return cam->LastMotionTime.load() > first_motion; }, 60s));
    ASSERT_TRUE(s.AlarmManager()->WaitActionsIdle(60s));

    const auto mails = Mails(out);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["subject"].toString().toStdString(), "Liikettä kamerassa Piha");
    const auto parts = mails[0]["parts"].toArray();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].toObject()["type"].toString().toStdString(), "image/jpeg");
    EXPECT_EQ(AlarmLines(log), 1);
    EXPECT_TRUE(fs::exists(fs::path(cam->RecordFolder()) / "lastalm.jpg"));

    s.FormClose();
    EXPECT_EQ(s.Context().AlarmManager, nullptr);
    EXPECT_EQ(Mails(out).size(), 1u);
}

// The station ended while its camera still detects motion and every motion event is an
// alarm: the alarm manager goes first, and the camera's last frames, delivered while its
// threads are joined, find no manager to raise into (a freed one would be a use after free).
TEST_F(StationCameraAlarmsTest, NoAlarmReachesAFreedManager) {
    talarmsettingsrec global;
    global.SetLogAlarm(true);
    StoreGlobalAlarms(global);
    Station& s = StartWithMotionCamera();
    const fs::path log = s.Context().AlarmLog.FileName();
    ASSERT_TRUE(WaitUntil([&] { return AlarmLines(log) >= 3; }, 120s)) << "no alarms";
    ASSERT_TRUE(s.WebcamManager()->CameraByIndex(1)->Running.load());
    station_.reset();
}

}  // namespace
