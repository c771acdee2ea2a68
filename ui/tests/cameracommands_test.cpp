/*
 * Drives the camera start, stop, mode and blanking commands through a real manager and checks the
 * outcome by its running count, the flags in the shared context and the calls recorded by the view
 * and the prompter. A fixture writes a camera list to a temporary home and loads it before each
 * test; a derived fixture swaps in threads that call back into the commands while a stop is still
 * under way. The remaining tests cover free functions: start-up defaults and clamping, the
 * registry root read from an ini file, and path spelling on disk.
 */
#include "ui/cameracommands.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "testing/scriptedprompter.h"
#include "testing/temphome.h"
#include "ui/normalizepathcase.h"
#include "ui/regkeyini.h"
#include "ui/startuprules.h"
#include "ui/tests/fakestationview.h"
#include "ui/tests/stationkit.h"

namespace {

namespace fs = std::filesystem;
using namespace vdl::ui;

// Wires the commands to a loaded manager in a temporary home. Names and Threads are virtual so
// that a derived fixture can change the cameras and their threads without repeating the set-up.
class CommandsTest : public vdl::testing::TempHome {
  protected:
    // The cameras of webcams.def, and their threads.
    virtual std::vector<std::string> Names() const { return {"Piha", "Katu"}; }
    virtual vdl::engine::AcquisitionThreadFactory Threads() { return testkit::IdleFactory(); }

    // The order matters: the camera list must be on disk before LoadCameras reads it, and the
    // commands get their manager after that. Names and Threads are called here and not in a
    // constructor, where a derived override would not be reached.
    void SetUp() override {
        TempHome::SetUp();
        fs::create_directories(Home());
        testkit::WriteCameras(Home(), Names());
        manager_ = std::make_unique<vdl::engine::twebcammanager>(
            context_, Home().string() + "/", context_.Extra1, context_.Config, Threads());
        manager_->LoadCameras();
        commands_.SetManager(manager_.get());
        // Camera numbers start at 1, so the blanking commands act on CameraByIndex(1).
        context_.CurrentCamera = 1;
    }
    // The commands let go of their raw pointer before the manager is destroyed, and the manager
    // goes before the base class ends the temporary home.
    void TearDown() override {
        commands_.SetManager(nullptr);
        manager_.reset();
        TempHome::TearDown();
    }

    // Members are built in the order declared, and the gates, the busy state and the commands take
    // references to those above them. Moving context_, prompter_ or view_ below their users would
    // hand out references to objects not yet built.
    vdl::engine::tmaincontext context_;
    vdl::testing::ScriptedPrompter prompter_;
    testkit::FakeStationView view_;
    PasswordGates gates_{context_, prompter_, {}};
    BusyState busy_{context_, [this](bool b) { view_.ShowCameraBusy(b); }};
    CameraCommands commands_{context_, gates_, busy_, prompter_, view_};
    std::unique_ptr<vdl::engine::twebcammanager> manager_;
};

// Starting raises a delay of 150 to the floor of 200, and the two mode changes together add 40,
// giving 240. A delay of 500 is already above the floor and is left as it is.
TEST_F(CommandsTest, PacingFloorAndModeSteps) {
    context_.PacingDelay = 150;
    commands_.ToolButton8Click();
    EXPECT_EQ(context_.PacingDelay.load(), 200);
    EXPECT_EQ(manager_->RunningCount(), 2);
    commands_.monbtnClick(kModeMotion);
    commands_.monbtnClick(kModeMonitor);
    EXPECT_EQ(context_.PacingDelay.load(), 240);
    context_.PacingDelay = 500;
    commands_.ToolButton8Click();
    EXPECT_EQ(context_.PacingDelay.load(), 500);
}

// With the scheduler on, Cancel leaves both cameras running and Yes stops them. Afterwards
// Stopping and CameraBusy must be down again, or later commands would still see a stop in
// progress.
TEST_F(CommandsTest, StopAllUnderSchedulerNeedsYes) {
    commands_.ToolButton8Click();
    view_.scheduler_on = true;
    prompter_.AnswerNext(Answer::Cancel);
    commands_.ToolButton9Click();
    EXPECT_EQ(manager_->RunningCount(), 2);
    prompter_.AnswerNext(Answer::Yes);
    commands_.ToolButton9Click();
    EXPECT_EQ(manager_->RunningCount(), 0);
    EXPECT_FALSE(context_.Stopping);
    EXPECT_FALSE(context_.CameraBusy);
}

// Blanking sets the flag, stops the camera and clears the live picture. Unblanking takes back the
// flag but does not restart the camera.
TEST_F(CommandsTest, BlankStopsAndUnblankLeavesStopped) {
    commands_.ToolButton8Click();
    commands_.BlankCurrentCamera1Click();
    EXPECT_TRUE(manager_->CameraByIndex(1)->Blanked.load());
    EXPECT_FALSE(manager_->CameraByIndex(1)->Running.load());
    EXPECT_NE(std::find(view_.calls.begin(), view_.calls.end(), "clear-live-view"),
              view_.calls.end());
    commands_.UnblankCurentCamera1Click();
    EXPECT_FALSE(manager_->CameraByIndex(1)->Blanked.load());
    EXPECT_FALSE(manager_->CameraByIndex(1)->Running.load());
}

// The scheme is compared without regard to case, and ftp is refused. The page the command itself
// opens must pass the same check.
TEST_F(CommandsTest, WebPageAddressCheck) {
    commands_.Button22Click();
    ASSERT_EQ(view_.opened.size(), 1u);
    EXPECT_TRUE(CameraCommands::IsWebAddress(view_.opened[0]));
    EXPECT_TRUE(CameraCommands::IsWebAddress("http://kamera/"));
    EXPECT_TRUE(CameraCommands::IsWebAddress("HTTPS://kamera/"));
    EXPECT_FALSE(CameraCommands::IsWebAddress("ftp://kamera/"));
}

// Both passwords are set so that a command going through the gates would have reason to ask. The
// empty prompter history shows that these variants act without a question.
TEST_F(CommandsTest, TwinsNeverPromptAndRefuseNothingSilently) {
    context_.Extra1.SetUseOperatorPassword(true);
    context_.Extra1.SetAdminPassword("x");
    context_.Extra1.SetOperatorPassword("y");
    commands_.StartAllCameras();
    EXPECT_EQ(manager_->RunningCount(), 2);
    commands_.StopCamera(2);
    EXPECT_EQ(manager_->RunningCount(), 1);
    commands_.StopAllCameras();
    EXPECT_EQ(manager_->RunningCount(), 0);
    EXPECT_TRUE(prompter_.History().empty());
}

// The accepted cell sizes include their limits: 60x60 and 350x290 are kept, while 59x59 and
// 351x291 both become 160x120.
TEST(StartupRules, ClampsAndDefaults) {
    struct Cell {
        int w, h, want_w, want_h;
    };
    for (const Cell c : {Cell{59, 59, 160, 120}, Cell{351, 291, 160, 120}, Cell{350, 290, 350, 290},
                         Cell{60, 60, 60, 60}}) {
        auto d = vdl::engine::tdiskmanrec::Defaults();
        d.SetThumbWidth(c.w);
        d.SetThumbHeight(c.h);
        ClampThumbnailCells(d);
        EXPECT_EQ(d.ThumbWidth(), c.want_w);
        EXPECT_EQ(d.ThumbHeight(), c.want_h);
    }
    // A grid size of 0, 11 or -1 does not survive the round trip through the settings image: it
    // reads back as 2 by 2.
    for (const int v : {0, 11, -1}) {
        vdl::engine::RacSettingsImage rac;
        StoreMultiCamGridSize(rac, {v, v});
        EXPECT_EQ(MultiCamGridSize(rac).rows, 2);
        EXPECT_EQ(MultiCamGridSize(rac).cols, 2);
    }
    const auto backup = DefaultBackupSettings();
    EXPECT_EQ(I32At(backup, kBackupRotation), -5);
    EXPECT_EQ(U8At(backup, kBackupFailoverOn), 0);
}

// Every way of starting cameras, served while a stop waits for a camera's thread (the join
// serves hand-offs and events): cameras 1 and 2 are stopped already, the others still run.
// A start then would outlive the stop; only the takeover's start is kept, and runs once the
// stop has ended.
class StartInsideStopTest : public CommandsTest {
  protected:
    // A thread that runs the test's hook in its join, once cameras 1 and 2 have stopped.
    class HookedThread final : public vdl::engine::AcquisitionThread {
      public:
        explicit HookedThread(StartInsideStopTest& test) : test_(test) {}
        void Start() override {}
        void RequestStop(bool) override {}
        void Join() override { test_.InsideTheStop(); }
        // The thread reports itself finished and suspended from the start, so no real thread has
        // to end before a stop can go on.
        bool Finished() const override { return true; }
        bool Suspended() const override { return true; }
        void Resume() override {}
        void ReportStatus(int) override {}

      private:
        StartInsideStopTest& test_;
    };

    // Six cameras leave some still running at the moment cameras 1 and 2 have stopped.
    std::vector<std::string> Names() const override {
        return {"s00", "s01", "s02", "s03", "s04", "s05"};
    }
    vdl::engine::AcquisitionThreadFactory Threads() override {
        return [this](vdl::engine::twebcam&, vdl::engine::AcquisitionRole) {
            return std::make_unique<HookedThread>(*this);
        };
    }
    // Called from the join of whichever camera is being stopped, so it returns early until a hook
    // is set and both first cameras are down.
    void InsideTheStop() {
        if (!hook_ || manager_->CameraByIndex(1)->Running || manager_->CameraByIndex(2)->Running)
            return;
        // The hook is taken out before it runs, so a join reached from inside it, or a later one
        // in the same stop, cannot run it again. That is why served_ ends at exactly 1.
        const auto hook = std::exchange(hook_, nullptr);
        hook();
        ++served_;
    }

    std::function<void()> hook_;
    int served_ = 0;
};

// Crosses five ways to start with two ways to stop. Four starts must leave 0 cameras running; the
// one made to follow a stop must bring back all 6.
TEST_F(StartInsideStopTest, NoStartOutlivesTheStop) {
    const struct {
        const char* start;
        std::function<void(CameraCommands&, vdl::engine::twebcammanager&)> run;
        int running_after;  // once the stop has ended
    } starts[] = {
        {"remote start all", [](auto& c, auto&) { c.StartAllCameras(); }, 0},
        {"F3", [](auto& c, auto&) { c.ToolButton8Click(); }, 0},
        {"start selected",
         [](auto& c, auto& m) {
             for (int n = 1; n <= m.Count(); ++n) m.MarkCamera(n);
             c.Startselectedwebcams1Click();
         },
         0},
        {"mode of a stopped camera (remote, scheduler)",
         [](auto& c, auto&) { c.SetCameraMode(1, kModeMonitor); }, 0},
        {"going online", [](auto& c, auto&) { c.StartAllCamerasAfterStop(); }, 6},
    };
    const struct {
        const char* stop;
        std::function<void(CameraCommands&)> run;
    } stops[] = {
        {"F4", [](CameraCommands& c) { c.ToolButton9Click(); }},
        {"remote stop all", [](CameraCommands& c) { c.StopAllCameras(); }},
    };
    for (const auto& stop : stops) {
        for (const auto& start : starts) {
            SCOPED_TRACE(std::string(start.start) + " inside " + stop.stop);
            // The "start selected" case marks cameras, and the marks would otherwise carry over
            // into the next round.
            manager_->UnmarkAll();
            commands_.StartAllCameras();
            ASSERT_EQ(manager_->RunningCount(), 6);
            served_ = 0;
            // Set after the cameras are started, so that it is the stop under test that uses it
            // up. It refers to locals of this round, which is fine because stop.run calls it
            // before the round ends.
            hook_ = [&] {
                ASSERT_TRUE(context_.Stopping);
                start.run(commands_, *manager_);
            };
            stop.run(commands_);
            EXPECT_EQ(served_, 1);
            EXPECT_EQ(manager_->RunningCount(), start.running_after);
            EXPECT_FALSE(context_.Stopping);
            EXPECT_FALSE(context_.StartAllRunning);
            // Clears up after the "going online" case, which leaves six cameras running. The hook
            // is already used up, so this stop runs undisturbed.
            commands_.StopAllCameras();
        }
    }
    EXPECT_TRUE(prompter_.History().empty());
}

// Once the close has begun no start runs, also where the close found no camera running and so
// never set Stopping.
TEST_F(StartInsideStopTest, TheCloseStartsNothing) {
    context_.CloseStarted = true;
    commands_.StartAllCameras();
    commands_.ToolButton8Click();
    commands_.SetCameraMode(1, kModeRecordAll);
    // Unlike during a plain stop, this start is not kept for later either.
    commands_.StartAllCamerasAfterStop();
    EXPECT_EQ(manager_->RunningCount(), 0);
}

class FilesTest : public vdl::testing::TempHome {};

// Section and key names match in any case and blanks around the value are dropped, but the value
// itself must be lower case: "Machine" gives User. A missing file, a key in another section and a
// key without a value give User too.
TEST_F(FilesTest, RegistryRootChoiceAndPathCase) {
    fs::create_directories(Home());
    const auto ini = Home() / "vdlpro.ini";
    EXPECT_EQ(ReadRegistryRootChoice(ini), vdl::platform::RegistryRoot::User);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next line reads it.
    std::ofstream(ini) << "[regkey]\nregkeyroot=Machine\n";
    EXPECT_EQ(ReadRegistryRootChoice(ini), vdl::platform::RegistryRoot::User);
    // Rewritten at once with the same size: read again, not taken from a cache.
    std::ofstream(ini) << "[regkey]\nregkeyroot=machine\n";
    EXPECT_EQ(ReadRegistryRootChoice(ini), vdl::platform::RegistryRoot::Machine);
    const struct {
        const char* text;
        vdl::platform::RegistryRoot want;
    } cases[] = {
        {"[RegKey]\r\nRegKeyRoot = machine \r\n", vdl::platform::RegistryRoot::Machine},
        {"[other]\nregkeyroot=machine\n", vdl::platform::RegistryRoot::User},
        {"[regkey]\nregkeyroot=user\n[x]\nregkeyroot=machine\n", vdl::platform::RegistryRoot::User},
        {"[regkey]\nregkeyroot\n", vdl::platform::RegistryRoot::User},
    };
    for (const auto& c : cases) {
        std::ofstream(ini) << c.text;
        EXPECT_EQ(ReadRegistryRootChoice(ini), c.want) << c.text;
    }

    fs::create_directories(Home() / "Kamerat" / "Piha");
    // Links are resolved first, so that the expected paths below start from the folder's real
    // name.
    const std::string base = fs::canonical(Home()).string();
    // Each part takes its spelling from the disk and the trailing slash is dropped. A path that
    // does not exist gives "/", and a limit of 5 cuts the result to its first five characters.
    EXPECT_EQ(NormalizePathCase(base + "/kamerat/PIHA/", 255), base + "/Kamerat/Piha");
    EXPECT_EQ(NormalizePathCase(base + "/ei/ole", 255), "/");
    EXPECT_EQ(NormalizePathCase(base + "/Kamerat", 5), base.substr(0, 5));
    // The lower-level lookup throws for a missing entry, where NormalizePathCase above returns
    // "/".
    EXPECT_THROW(FindRealName(base + "/puuttuu"), vdl::platform::VdlError);
}

}  // namespace
