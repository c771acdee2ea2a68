// The operator's version window and the station's start-up check and close message, against
// the site served by testing/versionpeer.py on loopback.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/version/versionchecks.h"
#include "testing/pythonpeer.h"
#include "testing/scriptedprompter.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"
#include "ui/dialogs/tchecknew.h"
#include "ui/station.h"
#include "ui/tests/fakealarmside.h"
#include "ui/tests/fakestationview.h"
#include "ui/tests/stationkit.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::engine::VersionOutcome;
using vdl::engine::VersionRequest;
using vdl::testing::PythonPeer;
using vdl::ui::Tchecknew;
using vdl::ui::testkit::WaitUntil;

// Checks the version feature from request to visible result, with a Python peer on a loopback port
// playing the site. The window tests build their own check callback around the peer's address,
// while the station tests hand the address over in VARDOLIN_SITE_ADDRESS before a station is
// created. A check finishes on its own time, so the tests go through WaitUntil before they judge
// its result. The station tests then close the station and compare what the scripted prompter was
// shown with what went into events.txt.
std::string Script() {
    return vdl::testing::SourceDir() + "/testing/versionpeer.py";
}

// The trailing slash matters: the close message expected below is this string followed directly by
// "download.htm".
std::string Site(int port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

// A version window whose checks go to one address with the time limit given.
struct CheckWindow {
    // Both callbacks capture this, so the object must stay where it was built. The reply 01012008
    // has to count as newer than the 20122007 given here although it is the smaller number, so a
    // plain numeric comparison would fail the first case below.
    explicit CheckWindow(std::string site, std::chrono::milliseconds total = 20s)
        : window(
              [this, site, total](std::function<void(const VersionOutcome&)> done) {
                  VersionRequest r;
                  r.url = vdl::engine::VersionFileUrl(site);
                  r.total_timeout = total;
                  checks.Start(r, "20122007", std::move(done));
              },
              [this] { ++pages_opened; }) {}
    // The name must be the object name of an existing label: findChild gives null otherwise and
    // text() would be called on it.
    QString Line(const char* name) { return window.findChild<QLabel*>(name)->text(); }
    QPushButton* Button(const char* name) { return window.findChild<QPushButton*>(name); }

    // Declared ahead of window, so the checks and the counter exist before it and are destroyed
    // after it; its callbacks use both.
    vdl::engine::VersionChecks checks;
    int pages_opened = 0;
    Tchecknew window;
};

TEST(VersionWindow, ShowsEachAnswerOfTheSite) {
    struct Case {
        std::vector<std::string> peer;
        const char* first;
        // A null QString equals an empty one, so the rows with QString() require the second label
        // to be empty.
        QString second;
        bool download;
    };
    const Case cases[] = {
        {{"--body", "01012008 <b>Uusi</b> versio"}, vdl::ui::kNewerText,
         QStringLiteral("01012008 <b>Uusi</b> versio"), true},
        {{"--body", "2008"}, vdl::ui::kLatestText, QString(), false},
        {{"--body", "versio 3"}, vdl::ui::kCheckFailedText, QString(), false},
        {{"--status", "404"}, vdl::ui::kCheckFailedText, QString(), false},
    };
    for (const auto& c : cases) {
        PythonPeer peer(Script(), c.peer);
        CheckWindow w(Site(peer.Port()));
        w.window.Run();
        EXPECT_TRUE(w.window.isVisible());
        EXPECT_FALSE(w.window.isModal());
        // 30 s exceeds the request's default 20 s limit, so a stuck request fails by itself first.
        // The streamed peer argument tells which row failed.
        ASSERT_TRUE(WaitUntil([&] { return !w.window.Waiting(); }, 30s)) << c.peer[1];
        EXPECT_EQ(w.Line("Label1"), QString::fromUtf8(c.first)) << c.peer[1];
        // The reply is shown as it came, never as markup.
        EXPECT_EQ(w.window.findChild<QLabel*>("Label2")->textFormat(), Qt::PlainText);
        EXPECT_EQ(w.Line("Label2"), c.second);
        // isVisibleTo asks about the button relative to its window, so the answer does not depend
        // on the window itself being shown.
        EXPECT_EQ(w.Button("DownloadBtn")->isVisibleTo(&w.window), c.download);
        EXPECT_TRUE(w.Button("CloseBtn")->isEnabled());
        if (c.download) {
            w.Button("DownloadBtn")->click();
            EXPECT_EQ(w.pages_opened, 1);
        }
        w.Button("CloseBtn")->click();
        EXPECT_FALSE(w.window.isVisible());
    }
}

// The check waits on the network on its own thread: the main thread's timer keeps firing
// while a server that never answers runs the request into its time limit.
TEST(VersionWindow, SilentServerFailsWhileTheMainThreadRuns) {
    vdl::testing::SilentServer silent;
    // The short limit keeps the test quick yet leaves room for about 75 timer ticks of 20 ms;
    // asking for only 5 tolerates a slow machine.
    CheckWindow w(Site(silent.Port()), 1500ms);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    w.window.Run();
    // Read straight after Run, before any waiting, so these are the texts and buttons the operator
    // sees while the check is under way.
    EXPECT_EQ(w.Line("Label1"), QString::fromUtf8(vdl::ui::kCheckingText));
    EXPECT_FALSE(w.Button("CloseBtn")->isEnabled());
    EXPECT_FALSE(w.Button("DownloadBtn")->isVisibleTo(&w.window));
    ASSERT_TRUE(WaitUntil([&] { return !w.window.Waiting(); }, 30s));
    EXPECT_EQ(w.Line("Label1"), QString::fromUtf8(vdl::ui::kCheckFailedText));
    EXPECT_GE(ticks, 5);
}

class StationVersionTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        fs::create_directories(Home());
        // The value is copied because a later setenv may invalidate the pointer from getenv.
        // nullopt keeps "was not set" apart from "was set to empty", so TearDown can restore
        // either.
        const char* old = std::getenv("VARDOLIN_SITE_ADDRESS");
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    }
    void TearDown() override {
        // The station goes first, while the fakes it was given and its program folder still exist.
        station_.reset();
        if (saved_)
            setenv("VARDOLIN_SITE_ADDRESS", saved_->c_str(), 1);
        else
            unsetenv("VARDOLIN_SITE_ADDRESS");
        TempHome::TearDown();
    }
    // Each call replaces the station, so a reference from an earlier call dangles afterwards. The
    // home folder stays the same, which lets a later station find what an earlier one stored.
    vdl::ui::Station& Make(const std::string& site) {
        setenv("VARDOLIN_SITE_ADDRESS", site.c_str(), 1);
        vdl::ui::StationOptions o;
        o.program_folder = Home();
        o.factory = vdl::ui::testkit::IdleFactory();
        o.alarm_window = &alarm_window_;
        o.alarm_sound = &alarm_sound_;
        // The new station is constructed before the assignment destroys the previous one, so the
        // two exist together for a moment.
        station_ = std::make_unique<vdl::ui::Station>(std::move(o), view_, prompter_);
        station_->FormCreate();
        return *station_;
    }
    std::string EventLog() { return vdl::ui::testkit::Slurp(Home() / "events.txt"); }

    vdl::ui::testkit::FakeStationView view_;
    vdl::testing::ScriptedPrompter prompter_;
    vdl::ui::testkit::FakeAlarmWindow alarm_window_;
    vdl::ui::testkit::FakeAlarmSound alarm_sound_;
    std::unique_ptr<vdl::ui::Station> station_;
    std::optional<std::string> saved_;
};

TEST_F(StationVersionTest, StartupCheckFindsANewerVersionShownAtTheOperatorsClose) {
    PythonPeer peer(Script(), {"--body", "01012008 Vardolin 2\r\n"});
    auto& s = Make(Site(peer.Port()));
    ASSERT_TRUE(s.InitSystem());
    ASSERT_TRUE(WaitUntil([&] { return s.Version().Checks().Alive() == 0; }, 30s));
    // The condition never holds, so this is a plain 100 ms wait that gives the ended check's
    // outcome time to reach the station's context.
    vdl::ui::testkit::WaitUntil([] { return false; }, 100ms);
    ASSERT_TRUE(s.Context().NewVersionFound);
    EXPECT_EQ(s.Context().NewVersionText, "01012008 Vardolin 2\r\n");
    s.FormClose();
    const auto shown = prompter_.Texts("message");
    ASSERT_EQ(shown.size(), 1u);
    // The reply keeps its own CR LF and the message adds one more newline before "Käy".
    EXPECT_EQ(shown[0], std::string(vdl::ui::kNewVersionAtCloseText) +
                            "01012008 Vardolin 2\r\n\nKäy " + Site(peer.Port()) +
                            "download.htm ladataksesi uuden version");
    EXPECT_EQ(EventLog().find(vdl::ui::kNewVersionAtCloseText), std::string::npos);
}

TEST_F(StationVersionTest, SignalCloseLogsTheNewVersionInsteadOfAsking) {
    PythonPeer peer(Script(), {"--body", "05012008"});
    auto& s = Make(Site(peer.Port()));
    ASSERT_TRUE(s.InitSystem());
    // Waits for the flag itself rather than for the check to end, so the outcome is known to have
    // arrived before the close.
    ASSERT_TRUE(WaitUntil([&] { return s.Context().NewVersionFound; }, 30s));
    s.SetCloseByOperator(false);
    s.FormClose();
    EXPECT_EQ(prompter_.Count("message"), 0);
    // In the log a space, not a newline, joins the reply and "Käy".
    EXPECT_NE(EventLog().find(std::string(vdl::ui::kNewVersionAtCloseText) + "05012008 Käy "),
              std::string::npos);
}

TEST_F(StationVersionTest, NoCheckWhenSwitchedOffOrNoSite) {
    // The peer's log file serves as the sign that a request arrived.
    PythonPeer peer(Script(), {"--body", "05012008", "--log", (Temp() / "asked.log").string()});
    {
        // A first start stores the records.
        auto& s = Make(Site(peer.Port()));
        ASSERT_TRUE(s.InitSystem());
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(Temp() / "asked.log"); }, 30s));
        // Ends the first station's check before the log is removed further down.
        s.Version().Checks().StopAll();
    }
    // NoVersionCheck stored on: nothing is asked.
    vdl::engine::tconfigrec c;
    // The whole record is read, changed in one setting and written back, so the other stored
    // settings survive.
    vdl::engine::tregconfig().ReadConfig(c);
    c.SetNoVersionCheck(true);
    vdl::engine::tregconfig().WriteConfig(c);
    fs::remove(Temp() / "asked.log");
    auto& s = Make(Site(peer.Port()));
    ASSERT_TRUE(s.InitSystem());
    EXPECT_EQ(s.Version().Checks().Alive(), 0u);
    // This destroys the station behind s, which must not be used from here on.
    auto& t = Make("");
    ASSERT_TRUE(t.InitSystem());
    EXPECT_EQ(t.Version().Checks().Alive(), 0u);
    // Leaves time for a stray request to reach the peer before the log's absence is judged.
    vdl::ui::testkit::WaitUntil([] { return false; }, 300ms);
    EXPECT_FALSE(fs::exists(Temp() / "asked.log"));
}

// A check hung on a server that never answers does not hold the close: it is interrupted and
// joined, and its late outcome changes nothing.
TEST_F(StationVersionTest, CloseDuringAHungCheckEndsPromptly) {
    PythonPeer peer(Script(), {"--hang", "--log", (Temp() / "asked.log").string()});
    auto& s = Make(Site(peer.Port()));
    ASSERT_TRUE(s.InitSystem());
    // Once the log exists the request has reached the peer, so the close meets a check that is
    // really waiting for an answer.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(Temp() / "asked.log"); }, 30s));
    ASSERT_EQ(s.Version().Checks().Alive(), 1u);
    const auto start = std::chrono::steady_clock::now();
    s.FormClose();
    // Far below the request's own 20 s limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    EXPECT_EQ(s.Version().Checks().Alive(), 0u);
    EXPECT_FALSE(s.Context().NewVersionFound);
    EXPECT_EQ(prompter_.Count("message"), 0);
}

}  // namespace
