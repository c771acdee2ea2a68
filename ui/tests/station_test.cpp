/*
 * Drives a Station through its life against a fake view, fake alarm outputs and a scripted
 * prompter, and judges it by the step names in Trace(), by what its managers hold and by the
 * settings it stores. The calls go in one order: FormCreate, InitSystem, FormShow, Timer3Timer for
 * stage two, then FormClose; the tests call Timer3Timer themselves instead of waiting for the
 * timer. Stored settings and files that InitSystem reads are written before it, changes to
 * Context() come after it. Some state outlives a station, such as the prompter's record and the
 * reader factory, and is cleared where a test depends on it.
 */
#include "ui/station.h"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/settings/tregconfig.h"
#include "platform/error.h"
#include "reader/tests/readerfixtures.h"
#include "recordings/format/openrecordingreader.h"
#include "testing/scriptedprompter.h"
#include "testing/temphome.h"
#include "ui/tests/fakealarmside.h"
#include "ui/tests/fakestationview.h"
#include "ui/modalrun.h"
#include "ui/startuprules.h"
#include "ui/tests/stationkit.h"

namespace {

namespace fs = std::filesystem;
using vdl::engine::tregconfig;
using vdl::testing::ScriptedPrompter;
using vdl::ui::Station;
using vdl::ui::StationOptions;
using vdl::ui::testkit::FakeStationView;

// Index of the first step with this name, or -1 when there is none. Since -1 sorts before every
// recorded step, an order check also passes when the earlier step is absent: where that matters,
// check that its position is at least 0.
std::ptrdiff_t Position(const std::vector<std::string>& trace, const std::string& name) {
    const auto it = std::find(trace.begin(), trace.end(), name);
    return it == trace.end() ? -1 : it - trace.begin();
}

class StationTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        // Tests write the camera list and mrv.ini straight into this folder, and an ofstream
        // creates no folders.
        fs::create_directories(Home());
    }
    void TearDown() override {
        // The station goes first, so that whatever its destructor does still happens inside the
        // temporary home.
        station_.reset();
        TempHome::TearDown();
    }

    // Leaves InitSystem to the test, which checks its result. A test that needs a second station
    // resets station_ first: the assignment below builds the new one before it destroys the old,
    // so two would be alive at once.
    Station& Make(std::vector<std::string> params = {}) {
        StationOptions o;
        o.params = std::move(params);
        o.program_folder = Home();
        o.factory = vdl::ui::testkit::IdleFactory();
        o.alarm_window = &alarm_window_;
        o.alarm_sound = &alarm_sound_;
        station_ = std::make_unique<Station>(std::move(o), view_, prompter_);
        station_->FormCreate();
        return *station_;
    }
    // Stored settings as a fresh reader sees them.
    static vdl::engine::tconfigrec StoredConfig() {
        // A new tregconfig reads the values back from storage, so a test sees what was written and
        // not what the station holds in memory.
        vdl::engine::tconfigrec c;
        tregconfig().ReadConfig(c);
        return c;
    }

    FakeStationView view_;
    ScriptedPrompter prompter_;
    vdl::ui::testkit::FakeAlarmWindow alarm_window_;
    vdl::ui::testkit::FakeAlarmSound alarm_sound_;
    // Declared last, so destroyed first: the station holds pointers to the fakes above.
    std::unique_ptr<Station> station_;
};

// Records are read before any manager exists; the camera list is loaded only in stage two;
// the kick comes last.
TEST_F(StationTest, StartUpOrder) {
    vdl::ui::testkit::WriteCameras(Home(), {"Piha", "Katu"});
    Station& s = Make();
    ASSERT_TRUE(s.InitSystem());
    // A reference, since the checks after Timer3Timer expect to find the later steps in it too.
    const auto& t = s.Trace();
    ASSERT_GE(Position(t, "records"), 0);
    EXPECT_LT(Position(t, "start-line"), Position(t, "records"));
    EXPECT_LT(Position(t, "records"), Position(t, "camera-manager"));
    EXPECT_LT(Position(t, "camera-folder"), Position(t, "camera-manager"));
    EXPECT_EQ(Position(t, "load-camera-list"), -1);
    EXPECT_EQ(s.WebcamManager()->Count(), 0);
    EXPECT_FALSE(s.Supervision()->KickEnabled());

    s.FormShow();
    EXPECT_TRUE(s.Timer3().isActive());
    EXPECT_EQ(s.Timer3().interval(), 1000);
    // Called directly, so the test does not sit out the 1000 ms.
    s.Timer3Timer();
    EXPECT_FALSE(s.Timer3().isActive());
    EXPECT_EQ(s.WebcamManager()->Count(), 2);
    EXPECT_EQ(view_.selected, 1);
    EXPECT_EQ(t.back(), "kick");
    EXPECT_LT(Position(t, "stage-two"), Position(t, "load-camera-list"));
    EXPECT_TRUE(s.Supervision()->KickEnabled());
    // Nothing started without the switch.
    EXPECT_EQ(s.WebcamManager()->RunningCount(), 0);
}

TEST_F(StationTest, KickIsEnabledAndGateReturnsEvenWhenStageTwoThrows) {
    vdl::ui::testkit::WriteCameras(Home(), {"Piha"});
    Station& s = Make({"-AUTOKÄYNNISTYS"});
    ASSERT_TRUE(s.InitSystem());
    s.Context().Extra1.SetUseOperatorPassword(true);
    // The records hold passwords in scrambled form, while the prompter types them plain.
    s.Context().Extra1.SetOperatorPassword(tregconfig::ScrambleText("kala"));
    s.Context().Extra1.SetAdminPassword(tregconfig::ScrambleText("hauki"));
    // Stage two selects a camera before it gets to start-all, so this throw cuts it off although
    // the autostart switch is given.
    view_.on_select = [](int) { throw vdl::platform::VdlError("kamera katosi"); };
    s.Timer3Timer();
    EXPECT_EQ(s.Trace().back(), "kick");
    EXPECT_TRUE(s.Supervision()->KickEnabled());
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{"kamera katosi"});
    // Start-all never ran, and the operator gate is back.
    EXPECT_EQ(s.WebcamManager()->RunningCount(), 0);
    // A gate left suspended by the exception would let anyone past the operator password from here
    // on; the wrong password below proves that it asks again.
    EXPECT_FALSE(s.Gates().OperatorGateSuspended());
    EXPECT_TRUE(s.Context().Extra1.UseOperatorPassword());
    prompter_.TypeNext("väärä");
    EXPECT_THROW(s.Gates().CheckOperatorPassword(), vdl::platform::VdlError);
}

// "-AUTOKÄYNNISTYS" starts every camera in stage two without asking the operator password,
// with the pacing floor of start-all.
TEST_F(StationTest, AutostartRunsWithoutOperatorPassword) {
    vdl::ui::testkit::WriteCameras(Home(), {"Piha", "Katu"});
    // Lower case here and upper case in the other tests: the switch is matched without regard to
    // case, the Ä included.
    Station& s = Make({"-autokäynnistys"});
    ASSERT_TRUE(s.InitSystem());
    s.Context().Extra1.SetUseOperatorPassword(true);
    s.Context().Extra1.SetOperatorPassword(tregconfig::ScrambleText("kala"));
    s.Context().Extra1.SetAdminPassword(tregconfig::ScrambleText("hauki"));
    // Below the floor on purpose: start-all raises 150 to 200, and the value stays there
    // afterwards.
    s.Context().PacingDelay = 150;
    s.Timer3Timer();
    EXPECT_EQ(s.WebcamManager()->RunningCount(), 2);
    EXPECT_EQ(prompter_.Count("password"), 0);
    EXPECT_EQ(s.Context().PacingDelay.load(), 200);
    // Were the flag still set, the FormClose below would be cut short and free nothing.
    EXPECT_FALSE(s.Context().StartAllRunning);
    EXPECT_LT(Position(s.Trace(), "autostart"), Position(s.Trace(), "kick"));
    s.FormClose();
}

TEST_F(StationTest, AutoDelayWaitsTwentySeconds) {
    Station& s = Make({"-AutoDelay2"});
    ASSERT_TRUE(s.InitSystem());
    // Already set when InitSystem returns, before FormShow: 20000 ms in place of the usual 1000.
    // The switch implies autostart as well.
    EXPECT_EQ(s.Timer3().interval(), 20000);
    EXPECT_TRUE(s.Context().SwitchAutostart);
}

TEST_F(StationTest, RefusedStartupPasswordEndsTheProgramAfterInitialisation) {
    {
        tregconfig r;
        vdl::engine::textra1rec x = vdl::engine::textra1rec::Defaults();
        // The whole record is written back, so it is filled from the defaults and the stored
        // values before the three password fields are changed.
        r.ReadExtra1(x);
        x.SetUseStartupPassword(true);
        x.SetOperatorPassword(tregconfig::ScrambleText("kala"));
        x.SetAdminPassword(tregconfig::ScrambleText("hauki"));
        r.WriteExtra1(x);
    }
    Station& s = Make();
    // An answer without any password, which counts as a refusal.
    prompter_.TypeNext(std::nullopt);
    // A refused password is no failure of the initialisation: InitSystem still returns true, and
    // the caller has to ask TerminateRequested.
    EXPECT_TRUE(s.InitSystem());
    EXPECT_TRUE(s.TerminateRequested());
    EXPECT_EQ(prompter_.Texts("message"),
              std::vector<std::string>{"Väärä salasana - Ohjelma sulkeutuu"});
    // The rest of the initialisation still ran.
    EXPECT_NE(s.WebcamManager(), nullptr);

    // With "-NOPASSWORD" nothing is asked.
    station_.reset();
    // The prompter serves both stations, so the first one's password prompt would otherwise be
    // counted below. The stored settings still demand a password; it is the switch that skips it.
    prompter_.Clear();
    Station& t = Make({"-nopassword"});
    EXPECT_TRUE(t.InitSystem());
    EXPECT_FALSE(t.TerminateRequested());
    EXPECT_EQ(prompter_.Count("password"), 0);
}

TEST_F(StationTest, UnreadableRegistryIsFatalWithItsGuardText) {
    // The user root is a file: no key can be made below it.
    fs::remove_all(UserRegistry());
    std::ofstream(UserRegistry().string()) << "x";
    Station& s = Make();
    EXPECT_FALSE(s.InitSystem());
    ASSERT_EQ(prompter_.Count("message"), 1);
    // A match at position 0 means that the message starts with the guard text; what follows it is
    // left open.
    EXPECT_EQ(prompter_.Texts("message")[0].rfind(vdl::ui::kRegistryGuard, 0), 0u);
    EXPECT_EQ(s.WebcamManager(), nullptr);
}

TEST_F(StationTest, CloseWritesRecordsBackAndStopsCameras) {
    vdl::ui::testkit::WriteCameras(Home(), {"Piha"});
    Station& s = Make({"-AUTOKÄYNNISTYS"});
    ASSERT_TRUE(s.InitSystem());
    s.Timer3Timer();
    ASSERT_EQ(s.WebcamManager()->RunningCount(), 1);
    // The last three values are the width, the height and the thumbnail panel's width. They are
    // set after the initialisation, so finding them in storage shows that the close asked the view
    // for them.
    view_.placement = {0, 1024, 700, 190};
    s.FormClose();
    EXPECT_EQ(s.WebcamManager(), nullptr);
    EXPECT_TRUE(s.Context().Stopping);
    const auto c = StoredConfig();
    EXPECT_EQ(c.WindowWidth(), 1024);
    EXPECT_EQ(c.WindowHeight(), 700);
    EXPECT_EQ(c.ThumbnailPanelWidth(), 190);
    // Once only.
    s.FormClose();
    EXPECT_EQ(std::count(s.Trace().begin(), s.Trace().end(), "close"), 1);
}

// Stage two serves the window's events after starting the cameras: a close served there frees
// what the rest of stage two works on, so stage two ends with it (no alarms switched on, no
// display windows restored, no kick).
TEST_F(StationTest, ACloseDuringStageTwosPumpEndsStageTwo) {
    vdl::ui::testkit::WriteCameras(Home(), {"Piha"});
    // The alarm switch is given so that there is an alarm step for the close to prevent.
    Station& s = Make({"-autokäynnistys", "-HÄLYTYKSET"});
    ASSERT_TRUE(s.InitSystem());
    bool closed = false;
    view_.on_pump = [&] {
        // The pump is served more than once. The close has to wait until autostart is in the trace
        // and start-all has finished, because a close during start-all is cut short and frees
        // nothing; the flag keeps it from coming twice.
        if (closed || s.Context().StartAllRunning || Position(s.Trace(), "autostart") < 0) return;
        closed = true;
        s.FormClose();
    };
    s.Timer3Timer();
    // Without a close in the pump, the checks below would say nothing about it.
    ASSERT_TRUE(closed);
    const auto close = Position(s.Trace(), "close");
    ASSERT_GE(close, 0);
    for (const char* step : {"alarms-on", "restore-display-windows", "kick"})
        EXPECT_EQ(Position(s.Trace(), step), -1) << step;
    EXPECT_EQ(s.WebcamManager(), nullptr);
}

TEST_F(StationTest, CloseDuringStartAllSavesNothing) {
    Station& s = Make();
    ASSERT_TRUE(s.InitSystem());
    view_.placement = {0, 1111, 777, 100};
    // Set by hand: no camera is started, the flag alone makes the close stop early.
    s.Context().StartAllRunning = true;
    s.FormClose();
    EXPECT_NE(StoredConfig().WindowWidth(), 1111);
    EXPECT_NE(s.WebcamManager(), nullptr);  // nothing freed either
    EXPECT_EQ(s.Trace().back(), "close-cut-short");
}

// A close that comes inside the program's loop may come from a nested loop whose handler still
// holds the cameras: it stops, saves and ends the remote servers at once, and frees the managers
// only once the loops have returned.
TEST_F(StationTest, CloseInsideTheLoopFreesOnlyOnceTheLoopsHaveReturned) {
    Station& s = Make();
    ASSERT_TRUE(s.InitSystem());
    ASSERT_NE(s.WebcamManager(), nullptr);
    ASSERT_NE(s.AlarmManager(), nullptr);
    s.FormClose(Station::FreeTime::AfterLoops);
    // CloseBegun belongs to the program and not to one station, which is why the end of this test
    // checks that destroying the station clears it.
    EXPECT_TRUE(vdl::ui::CloseBegun());
    EXPECT_NE(s.WebcamManager(), nullptr);
    EXPECT_NE(s.AlarmManager(), nullptr);
    EXPECT_GE(Position(s.Trace(), "stop-remote-access"), 0);
    EXPECT_GE(Position(s.Trace(), "write-records"), 0);  // saved already
    EXPECT_EQ(Position(s.Trace(), "free-camera-manager"), -1);

    s.FinishClose();
    EXPECT_EQ(s.WebcamManager(), nullptr);
    EXPECT_EQ(s.AlarmManager(), nullptr);
    EXPECT_LT(Position(s.Trace(), "free-alarm-manager"), Position(s.Trace(), "free-camera-manager"));
    // The trace is the measure: a second FinishClose that did any recorded step would make it
    // longer.
    const auto length = s.Trace().size();
    s.FinishClose();  // nothing is left for a second call
    EXPECT_EQ(s.Trace().size(), length);

    station_.reset();
    EXPECT_FALSE(vdl::ui::CloseBegun());  // the next station starts open
}

TEST_F(StationTest, OperatorGateGuardsTheCloseUnlessNoPassword) {
    Station& s = Make();
    ASSERT_TRUE(s.InitSystem());
    s.Context().Extra1.SetUseOperatorPassword(true);
    s.Context().Extra1.SetOperatorPassword(tregconfig::ScrambleText("kala"));
    s.Context().Extra1.SetAdminPassword(tregconfig::ScrambleText("hauki"));
    prompter_.TypeNext("ahven");
    // A wrong password comes back as false with a message, not as the exception that
    // CheckOperatorPassword throws.
    EXPECT_FALSE(s.FormCloseQuery());
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{"Väärä salasana"});
    prompter_.TypeNext("kala");
    EXPECT_TRUE(s.FormCloseQuery());
    s.Context().SwitchNoPassword = true;
    // The password accepted just above could still be remembered; with it cleared, the switch
    // alone explains the pass.
    s.Context().CachedPassword.clear();
    EXPECT_TRUE(s.FormCloseQuery());
}

TEST_F(StationTest, AffiliateIniAndMissingCameraFolder) {
    // A line without "=" and a value that is no number do not stop the reading: the later 750 is
    // the one in force.
    std::ofstream(Home() / "mrv.ini") << "affbrowser=Selain/1.0\r\nafftitle=Kauppa\r\nmuuta\r\n"
                                         "slidetimerms=abc\r\nslidetimerms=750\r\n";
    {
        tregconfig r;
        vdl::engine::textrarec e;
        r.ReadExtra(e);
        // This folder does not exist, so the station falls back to its program folder, as an
        // absolute path with a closing slash, and hands the same path to the camera manager and
        // the view.
        e.SetCameraBaseFolder((Temp() / "ei-ole").string());
        r.WriteExtra(e);
    }
    Station& s = Make();
    ASSERT_TRUE(s.InitSystem());
    EXPECT_EQ(s.Context().AffiliateBrowser, "Selain/1.0");
    EXPECT_EQ(s.Context().SlideTimerMs, 750);
    EXPECT_EQ(view_.caption, "Vardolin - Kauppa");
    const std::string base = s.Context().CameraFolder.CameraBaseFolder();
    EXPECT_EQ(base, fs::canonical(Home()).string() + "/");
    EXPECT_EQ(s.WebcamManager()->BaseFolder(), base);
    EXPECT_EQ(view_.folder_text, "  " + base);
}

// Encoded-video recordings open only once the station has set up its recordings side, and
// then through the real reader program found beside the running program, as in the station.
TEST_F(StationTest, EncodedVideoRecordingsPlayThroughTheReaderProgramAfterInitialisation) {
    namespace kit = vdl::reader::testkit;
    // The factory is shared by the whole process, and a station made earlier may have set it;
    // emptied, it makes the first open fail as expected.
    vdl::rec::SetEncodedVideoReaderFactory({});
    const kit::Recording rec = kit::MakeRecording(Temp(), "h264", 12);
    // The expected checksums come from ffmpeg's own decoding of the raw stream, independent of the
    // reader under test.
    const auto want = kit::FfmpegFrameMd5(rec.raw);
    ASSERT_EQ(want.size(), 12u);
    try {
        vdl::rec::OpenRecordingReader(rec.fmpg);
        ADD_FAILURE() << "opened without the reader link";
    } catch (const vdl::platform::VdlError& e) {
        EXPECT_STREQ(e.what(), "Videotallenteen lukija ei ole käytettävissä");
    }

    Station& s = Make();
    ASSERT_TRUE(s.InitSystem());
    EXPECT_LT(Position(s.Trace(), "recordings-reader"), Position(s.Trace(), "camera-manager"));
    // The station program starts its reader from its own folder.
    EXPECT_TRUE(fs::exists(fs::path(VARDOLIN_BINARY).parent_path() / "vdlmread"));

    auto reader = vdl::rec::OpenRecordingReader(rec.fmpg);
    ASSERT_TRUE(reader);
    double t = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Besides returning the picture, the call sets t to that frame's time stamp, compared
        // below with the one recorded.
        const QImage frame = reader->ReadBitmap(t);
        ASSERT_FALSE(frame.isNull()) << "frame " << i;
        EXPECT_EQ(frame.size(), QSize(160, 120));
        EXPECT_EQ(kit::Md5OfBgr(frame), want[i]) << "frame " << i;
        EXPECT_EQ(t, rec.stamps[i]);
    }
    // A null picture marks the end of the recording; it is no error, and Rewind makes the reader
    // usable again from the first frame.
    EXPECT_TRUE(reader->ReadBitmap(t).isNull());
    reader->Rewind();
    EXPECT_EQ(kit::Md5OfBgr(reader->ReadBitmap(t)), want[0]);
    reader->Close();
}

}  // namespace

namespace vdl::ui {
namespace {

// The recordings browser: made and bound at start-up (kinds 17, the base folder, the tab's
// boxes from BACKUP_SETTINGS +849/+850), active once shown, thumbnails off in stage two, and
// the boxes stored back at close.
class StationBrowserTest : public vdl::testing::TempHome {};

TEST_F(StationBrowserTest, FollowsStartUpAndClose) {
    fs::create_directories(Home());
    {
        auto rec = DefaultBackupSettings();
        // Byte 849 is the first box and byte 850 the second: 1 here with 850 left at its default
        // arrives as {true, false}. At close the boxes report (false, true), so 0 and 1 are
        // stored.
        rec.bytes[849] = 1;
        tregconfig().WriteBackupSettings(rec);
    }
    std::ofstream(Home() / "2026031010.mjpg") << "x";
    std::ofstream(Home() / "lastpic.jpg") << "x";
    FakeStationView view;
    ScriptedPrompter prompter;
    vdl::ui::testkit::FakeAlarmWindow alarm_window;
    vdl::ui::testkit::FakeAlarmSound alarm_sound;
    StationOptions o;
    o.program_folder = Home();
    o.factory = vdl::ui::testkit::IdleFactory();
    o.alarm_window = &alarm_window;
    o.alarm_sound = &alarm_sound;
    Station s(std::move(o), view, prompter);
    int bound = 0;
    std::vector<std::pair<bool, bool>> boxes;
    // The hooks are set before the start-up calls, because InitSystem already uses them: bound is
    // 1 when it returns.
    s.BindRecordingsBrowser = [&bound](vdl::rec::tdiskthumbmanager&) { ++bound; };
    s.SetRecordingsBoxes = [&boxes](bool off, bool newest) { boxes.emplace_back(off, newest); };
    s.RecordingsBoxes = [] { return std::pair(false, true); };
    s.FormCreate();
    ASSERT_TRUE(s.InitSystem());

    auto* browser = s.DiskThumbManager();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(bound, 1);
    EXPECT_EQ(browser->Kinds(), 17);
    EXPECT_EQ(browser->CurrentFolder(), fs::canonical(Home()).string() + "/");
    EXPECT_EQ(browser->Count(), 1);  // the hour file, not the picture
    EXPECT_EQ(boxes, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_FALSE(browser->Active());
    s.FormShow();
    EXPECT_TRUE(browser->Active());
    // Switched on first, so that finding them off afterwards is the work of stage two.
    browser->SetThumbnailsOn(true);
    s.Timer3Timer();
    EXPECT_FALSE(browser->ThumbnailsOn());

    s.FormClose();
    vdl::engine::BackupSettingsImage stored;
    ASSERT_EQ(tregconfig().ReadBackupSettings(stored), vdl::platform::RegistryRead::Ok);
    EXPECT_EQ(stored.bytes[849], 0);
    EXPECT_EQ(stored.bytes[850], 1);
}

}  // namespace
}  // namespace vdl::ui
