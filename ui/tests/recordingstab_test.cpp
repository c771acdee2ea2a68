/*
 * Drives the recordings tab with real mouse and key events, and its file commands with direct
 * calls, over a temporary folder of hour files. The tab and the commands share one browser, so
 * what a click selects is what a copy, move, delete or open then works on. Questions and folder
 * choices go to a scripted prompter, whose answers have to be queued before the command that asks.
 * Playback goes to hooks that append a line to a list, and progress to a sink that records its
 * calls and can ask for a stop. Each test then compares the selection, the files on disk and the
 * recorded texts.
 */
#include "ui/browser/recordingstab.h"

#include <QTest>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "recordings/tests/browserfixtures.h"
#include "testing/scriptedprompter.h"
#include "testing/temphome.h"

namespace vdl::ui {
namespace {

namespace fs = std::filesystem;
using namespace vdl::rec::testkit;

// Stands in for the progress window: the begin and end calls land in one list in order, the label
// texts in another, and the test decides whether the job sees a stop.
class CountingProgress final : public vdl::rec::ProgressSink {
  public:
    void Begin(const std::string& caption) override { calls.push_back("begin " + caption); }
    void SetLabel(const std::string& text) override { labels.push_back(text); }
    void SetBar(int) override {}
    // The hook runs before the flag is read, so a hook that sets cancel takes effect in the same
    // poll.
    bool Cancelled() override {
        if (on_cancelled) on_cancelled();
        return cancel;
    }
    void End() override { calls.push_back("end"); }
    std::vector<std::string> calls, labels;
    bool cancel = false;
    // Runs where the window's events would be served.
    std::function<void()> on_cancelled;
};

// The tab on four hour files; the grid active as after FormShow.
class RecordingsTabTest : public ::testing::Test {
  protected:
    // Side() runs here before played_ and picked_ are constructed. Its lambdas capture just this
    // and touch those members when they are called, so they must not be invoked during
    // construction.
    RecordingsTabTest()
        : gates_(context_, prompter_, [](bool) {}),
          commands_(context_, gates_, prompter_, browser_, progress_, Side()),
          tab_(browser_, commands_, [this](const std::function<void()>& c) { Run(c); }, [] { return true; }) {
        // Five files make four entries, because the .bmp goes with the 11 o'clock .fmpg. In
        // listing order entry 1 is 10 o'clock, entry 2 is 11, entry 3 is 12 and entry 4 is 13.
        cam_ = dir_.path() / "cam";
        fs::create_directories(cam_);
        for (const char* name : {"2026031010.mjpg", "2026031011.fmpg", "2026031011.fmpg.bmp", "2026031012.mjpg",
                                 "2026031013.mjpg"})
            WriteFile(cam_ / name, std::string("bytes of ") + name);
        browser_.SetKinds(17);
        browser_.SetActive(true);
        tab_.resize(3 * 80 + 40, 400);
        tab_.show();
        browser_.OpenFolder(cam_.string());
        tab_.Activate();
    }
    // Turns each outward call into one line of text. A start other than zero adds " at" without
    // the value, so the tests prove that a position was passed, not which one.
    RecordingsCommandsSide Side() {
        RecordingsCommandsSide side;
        side.play_file = [this](const std::string& p, bool autoplay, bool, double start) {
            played_.push_back("file " + fs::path(p).filename().string() + (autoplay ? " auto" : "") +
                              (start != 0 ? " at" : ""));
        };
        side.play_camera_file = [this](const std::string& p, bool, int index, int, bool, double) {
            played_.push_back("camera " + fs::path(p).filename().string() + " " + std::to_string(index));
        };
        // Returns picked_ whatever time the command offers, so a test sets it before it calls the
        // command.
        side.pick_datetime = [this](double) { return picked_; };
        return side;
    }
    // Commands started by the tab come through here: an exception becomes an error text in the
    // prompter and does not travel up through Qt's event delivery. Tests that call commands_
    // directly bypass this and get the exception itself.
    void Run(const std::function<void()>& c) {
        try {
            c();
        } catch (const std::exception& e) {
            prompter_.ShowMessage(e.what(), MessageKind::Error);
        }
    }
    QPoint CellCentre(int n) { return tab_.Grid().CellRect(n).center(); }
    void Click(int n, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::mouseClick(tab_.Grid().viewport(), Qt::LeftButton, m, CellCentre(n));
    }
    // Entry numbers count from 1, as in CellCentre.
    std::vector<int> Selected() const {
        std::vector<int> s;
        for (int n = 1; n <= browser_.Count(); ++n)
            if (browser_.Selected(n)) s.push_back(n);
        return s;
    }

    // Declaration order matters: the browser, progress sink and gates are built before the
    // commands that refer to them, and the tab after the commands. Destruction runs the other way,
    // so the tab goes before what it uses.
    vdl::testing::TempDir dir_;
    fs::path cam_;
    vdl::engine::tmaincontext context_;
    vdl::testing::ScriptedPrompter prompter_;
    PasswordGates gates_;
    vdl::rec::tdiskthumbmanager browser_{TestIcons()};
    CountingProgress progress_;
    RecordingsCommands commands_;
    RecordingsTab tab_;
    std::vector<std::string> played_;
    std::optional<double> picked_;
};

TEST_F(RecordingsTabTest, MouseAndKeysOnTheGrid) {
    ASSERT_GE(browser_.Columns(), 2);
    Click(2);
    EXPECT_EQ(Selected(), std::vector<int>{2});
    // Shift extends from the entry clicked before, 2, through 4; the Ctrl click on 3 then takes
    // just that one out of the range.
    Click(4, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4}));
    Click(3, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
    // The empty cell after the last entry: the current entry unselected, the cursor back.
    Click(5);
    EXPECT_EQ(Selected(), std::vector<int>{4});
    EXPECT_EQ(browser_.CursorIndex(), 2);
    QTest::keyClick(tab_.Grid().viewport(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4}));
    // A double click plays the recording in camera mode at its place in the listing.
    browser_.OnOpen = [this] { commands_.OpenSelectedRecording(); };
    // All four entries are selected when the double click arrives, yet a single line is expected
    // in played_: the entry under the mouse opens, and opens once. The 3 at the end of that line
    // is its place counted from 1.
    QTest::mouseDClick(tab_.Grid().viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(3));
    EXPECT_EQ(played_, std::vector<std::string>{"camera 2026031012.mjpg 3"});
}

TEST_F(RecordingsTabTest, CopyIntoTheSameFolderIsRefusedAndMoveTakesTheBitmap) {
    browser_.SelectAll();
    // The trailing slash spells the folder differently from the path it was opened with, so
    // comparing the two as plain strings would not notice that they are the same.
    prompter_.ChoosePathNext(cam_.string() + "/");
    commands_.CopyMoveSelectedFiles(false);
    EXPECT_EQ(prompter_.Texts("message"),
              (std::vector<std::string>{"Virhe tiedostoa kopioitaessa" + (cam_ / "2026031010.mjpg").string(),
                                        "Virhe tiedostoa kopioitaessa" + (cam_ / "2026031011.fmpg").string(),
                                        "Virhe tiedostoa kopioitaessa" + (cam_ / "2026031012.mjpg").string(),
                                        "Virhe tiedostoa kopioitaessa" + (cam_ / "2026031013.mjpg").string()}));
    // The contents are read back because a file copied onto itself could end up truncated while
    // still existing.
    EXPECT_EQ(ReadFile(cam_ / "2026031010.mjpg"), "bytes of 2026031010.mjpg");

    // Moving, with the last file held by its writer.
    prompter_.Clear();
    const fs::path out = dir_.path() / "out";
    fs::create_directory(out);
    // The variable has to outlive the move: the file stays open for appending through it, which is
    // what makes the fourth file fail.
    auto writer = vdl::platform::LockedFile::OpenAppend(cam_ / "2026031013.mjpg");
    browser_.SelectAll();
    prompter_.ChoosePathNext(out.string());
    commands_.CopyMoveSelectedFiles(true);
    // The failure names the destination path, and the three files before it have moved without a
    // message.
    EXPECT_EQ(prompter_.Texts("message"),
              std::vector<std::string>{"Virhe tiedostoa kopioitaessa" + (out / "2026031013.mjpg").string()});
    EXPECT_TRUE(fs::exists(out / "2026031011.fmpg.bmp"));
    EXPECT_FALSE(fs::exists(cam_ / "2026031011.fmpg.bmp"));
    EXPECT_EQ(browser_.Count(), 1);  // listed again after the move
    // The counter runs over listed entries, so the bitmap that moved along adds nothing to the 4,
    // and the file that failed still had its label shown.
    EXPECT_EQ(progress_.labels.back(), "4 / 4  2026031013.mjpg");
}

TEST_F(RecordingsTabTest, PeruStopsAfterTheFileInHand) {
    browser_.SelectAll();
    progress_.cancel = true;  // pressed at once: the first file's copy finishes, no more
    const fs::path out = dir_.path() / "out";
    fs::create_directory(out);
    prompter_.ChoosePathNext(out.string());
    commands_.CopyMoveSelectedFiles(false);
    int copied = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(out)) ++copied;
    // The 10 o'clock file has no bitmap, so one finished entry is one file in the folder. A loop
    // that ignored the stop would leave five.
    EXPECT_LE(copied, 1);
    // The progress must be closed after a stop as well as after a full run.
    EXPECT_EQ(progress_.calls.back(), "end");
}

// The wait of a copy serves the window's events: a copy, a move or a delete asked for
// meanwhile is refused, and the copy in hand copies every file.
TEST_F(RecordingsTabTest, AFileJobAskedForDuringACopyIsRefused) {
    browser_.SelectAll();
    const fs::path out = dir_.path() / "out";
    fs::create_directory(out);
    prompter_.ChoosePathNext(out.string());
    std::vector<std::string> refused;
    // Called from inside the running copy. Once refusals are collected, later polls return at
    // once, so the list stays at three however many times the copy polls.
    progress_.on_cancelled = [&] {
        if (!refused.empty()) return;
        EXPECT_TRUE(commands_.JobRunning());
        for (const auto& job : std::vector<std::function<void()>>{
                 [&] { commands_.CopyMoveSelectedFiles(true); },
                 [&] { commands_.DeleteSelectedDiskPictures1Click(); },
                 [&] { commands_.DeleteAllPicturesforcurrentwebcam1Click(); }}) {
            // The try sits inside the loop so that one refusal does not keep the next job from
            // being tried, and so that no exception unwinds into the copy in hand.
            try {
                job();
            } catch (const std::exception& e) {
                refused.push_back(e.what());
            }
        }
    };
    commands_.CopyMoveSelectedFiles(false);
    EXPECT_EQ(refused, std::vector<std::string>(3, kFileJobRunning));
    // The running state must be cleared once the copy returns, or later jobs would be refused too.
    EXPECT_FALSE(commands_.JobRunning());
    for (const char* name : {"2026031010.mjpg", "2026031012.mjpg", "2026031013.mjpg"}) {
        EXPECT_TRUE(fs::exists(out / name)) << name;
        // The sources still being there shows that neither the refused move nor the two deletes
        // did part of their work.
        EXPECT_TRUE(fs::exists(cam_ / name)) << name;
    }
}

TEST_F(RecordingsTabTest, NothingSelectedWarnsAndDeleteAsksNoMore) {
    // These calls go straight to the browser and bypass the tab's grid widget.
    browser_.GridMouseDown(0);
    browser_.GridClick(1);  // the first entry unselected
    commands_.CopyMoveSelectedFiles(false);
    commands_.DeleteSelectedDiskPictures1Click();
    // Copying and deleting have separate texts for an empty selection; the copy's comes first, in
    // the order of the calls.
    EXPECT_EQ(prompter_.Texts("message"), (std::vector<std::string>{kNoPicturesChosen, kNoPicturesSelected}));

    prompter_.Clear();
    // Entry 2 is the .fmpg with a bitmap. Deleting it removes both files but one entry, so the
    // count goes from 4 to 3.
    browser_.GridClick(2);
    commands_.DeleteSelectedDiskPictures1Click();
    EXPECT_EQ(prompter_.Count("ask"), 0);
    EXPECT_FALSE(fs::exists(cam_ / "2026031011.fmpg"));
    EXPECT_FALSE(fs::exists(cam_ / "2026031011.fmpg.bmp"));
    EXPECT_EQ(browser_.Count(), 3);
}

TEST_F(RecordingsTabTest, FindByTimeOpensTheHourOrSaysNone) {
    // 12:30 lies inside the file named for hour 12, half an hour past its start, hence the " at"
    // in the expected line.
    picked_ = vdl::platform::EncodeDateTime({2026, 3, 10, 12, 30, 0, 0});
    commands_.FindFramebyDateTime1Click();
    picked_ = vdl::platform::EncodeDateTime({2026, 3, 10, 11, 5, 0, 0});  // only an .fmpg then
    commands_.FindFramebyDateTime1Click();
    // One line after two searches: the 11:05 search played nothing and left its message instead.
    EXPECT_EQ(played_, std::vector<std::string>{"file 2026031012.mjpg at"});
    EXPECT_EQ(prompter_.Texts("message"), std::vector<std::string>{kNoFramesThisHour});
}

TEST_F(RecordingsTabTest, HooksShowTheirControls) {
    EXPECT_TRUE(tab_.BitBtn1().isHidden());
    int searched = 0;
    tab_.SetSearch([&searched] { ++searched; });
    // isHidden tells whether the button itself was hidden, whatever the state of its parents,
    // which isVisible would mix in.
    EXPECT_FALSE(tab_.BitBtn1().isHidden());
    QTest::mouseClick(&tab_.BitBtn1(), Qt::LeftButton);
    EXPECT_EQ(searched, 1);
    // "Pikkukuvat pois" turns the browser's thumbnails off.
    ASSERT_TRUE(browser_.ThumbnailsOn());
    QTest::mouseClick(&tab_.diskmanthumbsoff(), Qt::LeftButton);
    EXPECT_FALSE(browser_.ThumbnailsOn());
}

}  // namespace
}  // namespace vdl::ui
