/*
 * Runs the command that joins selected MJPEG recordings into one AVI, with doubles around it in
 * place of the station's windows. A fixed list of files plays the browser, the scripted prompter
 * hands out queued answers for the target path and the format, and a recorder takes the progress
 * calls. A test that exports queues its answers first, clicks, then reads the written file back
 * with ProbeVideo. The view double's on_pump hook lets a test act in the middle of an export.
 */
#include "ui/export/mjpegavicommand.h"

#include <gtest/gtest.h>

#include "recordings/tests/exportfixtures.h"
#include "testing/scriptedprompter.h"
#include "testing/temphome.h"
#include "ui/tests/fakestationview.h"

namespace vdl::ui {
namespace {

namespace fs = std::filesystem;
using namespace vdl::rec::testkit;

// The browser's selection as a list of files.
class SelectedFiles final : public vdl::rec::RecordingBrowser {
  public:
    explicit SelectedFiles(std::vector<std::string> files) : files_(std::move(files)) {}
    int CurrentIndex() const override { return 0; }
    std::string CurrentFile() const override { return {}; }
    std::string CurrentFolder() const override { return {}; }
    int Count() const override { return static_cast<int>(files_.size()); }
    void SelectIndex(int) override {}
    void SelectNext() override {}
    void SelectPrevious() override {}
    // Returns the whole list whatever the mask; the mask is kept so that a test can check which
    // kinds were asked for.
    std::vector<std::string> GetSelectedFiles(int kinds) const override {
        kinds_asked = kinds;
        return files_;
    }
    std::vector<std::string> ListedFiles() const override { return files_; }
    // Stays -1 until the selection is asked for; mutable because the query that sets it is const.
    mutable int kinds_asked = -1;

  private:
    std::vector<std::string> files_;
};

// Prepare and Hide write to one list so that their order can be compared; shows are counted apart,
// as their number is not fixed.
class FakeProgress final : public ExportProgress {
  public:
    void Prepare(const std::string& caption) override { calls.push_back("prepare " + caption); }
    void ShowIfHidden() override { ++shows; }
    void SetBar(int) override {}
    void SetLabel(const std::string& text) override { labels.push_back(text); }
    // Never reports a cancel, so an export cut short here was ended through the command's own
    // Cancel().
    bool Cancelled() const override { return false; }
    void Hide() override { calls.push_back("hide"); }
    std::vector<std::string> calls, labels;
    int shows = 0;
};

class MjpegAviCommandTest : public ::testing::Test {
  protected:
    MjpegAviCommandTest()
        : gates_(context_, prompter_, [](bool) {}),
          command_(context_, gates_, prompter_, view_, progress_) {}
    // Members are built in this order and destroyed in reverse: gates_ takes context_ and
    // prompter_, and command_ takes those and the view and progress doubles, so command_ must stay
    // last.
    vdl::testing::TempDir dir_;
    vdl::engine::tmaincontext context_;
    vdl::testing::ScriptedPrompter prompter_;
    testkit::FakeStationView view_;
    FakeProgress progress_;
    PasswordGates gates_;
    MjpegAviCommand command_;
};

TEST_F(MjpegAviCommandTest, NothingSelectedWarns) {
    command_.CreateAVIfromselectedMJPEGfiles1Click();  // no browser yet
    SelectedFiles none({});
    command_.SetBrowser(&none);
    command_.CreateAVIfromselectedMJPEGfiles1Click();
    // One warning for the missing browser and one for the empty selection.
    EXPECT_EQ(prompter_.Texts("message"),
              (std::vector<std::string>{kNoMjpegSelected, kNoMjpegSelected}));
    EXPECT_EQ(none.kinds_asked, vdl::rec::kKindMaskMjpg);
    EXPECT_TRUE(progress_.calls.empty());
}

TEST_F(MjpegAviCommandTest, JoinsTheSelectionAtTheRecordRateMendedToFive) {
    const fs::path a = dir_.path() / "2026030110.mjpg", b = dir_.path() / "2026030111.mjpg";
    const double start = Stamp(2026, 3, 1, 10, 0, 0);
    WriteMjpg(a, {JpegOf(PatternPicture(96, 64, 1)), JpegOf(PatternPicture(96, 64, 2))}, start);
    // Times count in days, so 1.0 / 24 starts the second file an hour later, at 11:00 as its name
    // says.
    WriteMjpg(b, {JpegOf(PatternPicture(96, 64, 3))}, start + 1.0 / 24);
    SelectedFiles selection({a.string(), b.string()});
    command_.SetBrowser(&selection);
    context_.Extra1.SetAviFrameRate(0);
    const fs::path out = dir_.path() / "out.avi";
    prompter_.ChoosePathNext(out.string());
    prompter_.ChooseIndexNext(1);  // Motion JPEG
    command_.CreateAVIfromselectedMJPEGfiles1Click();

    EXPECT_TRUE(prompter_.ScriptUsedUp());
    EXPECT_EQ(prompter_.Count("message"), 0);
    // The rate of 0 is replaced in the record itself, and the file below is written at the same 5
    // frames a second.
    EXPECT_EQ(context_.Extra1.AviFrameRate(), 5);
    auto probe = ProbeVideo(out);
    EXPECT_EQ(probe["codec_name"], "mjpeg");
    EXPECT_EQ(probe["r_frame_rate"], "5/1");
    // Two frames from the first file and one from the second.
    EXPECT_EQ(probe["nb_read_frames"], "3");
    EXPECT_EQ(probe["width"], "96");
    EXPECT_EQ(prompter_.LastList().size(), 4u);
    EXPECT_EQ(progress_.calls,
              (std::vector<std::string>{"prepare Muunnetaan MJPEG -> AVI tiedostoksi", "hide"}));
    EXPECT_EQ(progress_.labels.back(), "Käsitellään tiedostoa :2 - 2Ruutujen kokonaismäärä:2");
    EXPECT_GT(progress_.shows, 0);
    EXPECT_EQ(view_.calls.front(), "hourglass");
    EXPECT_EQ(view_.calls.back(), "cursor");
}

// The export serves the window's events after every frame: the same command asked for from
// there is refused and the export in hand writes every frame; the station's close ends an
// export after the frame in hand, its file closed normally.
TEST_F(MjpegAviCommandTest, OneExportAtATimeAndTheStationsCloseEndsIt) {
    const fs::path a = dir_.path() / "2026030110.mjpg";
    std::vector<std::string> jpegs;
    for (int i = 0; i < 20; ++i) jpegs.push_back(JpegOf(PatternPicture(96, 64, i)));
    WriteMjpg(a, jpegs, Stamp(2026, 3, 1, 10, 0, 0));
    SelectedFiles selection({a.string()});
    command_.SetBrowser(&selection);

    const fs::path first = dir_.path() / "first.avi", second = dir_.path() / "second.avi";
    prompter_.ChoosePathNext(first.string());
    prompter_.ChooseIndexNext(1);
    std::vector<std::string> refused;
    int pumps = 0;
    view_.on_pump = [&] {
        // Acts on the fifth pump alone, so the nested click happens once.
        if (++pumps != 5) return;
        EXPECT_TRUE(command_.Running());
        // The refused call leaves these two answers in the queue; the later export takes them and
        // so writes second.avi.
        prompter_.ChoosePathNext(second.string());
        prompter_.ChooseIndexNext(1);
        // Caught inside the hook, or the refusal would unwind through the export still running.
        try {
            command_.CreateAVIfromselectedMJPEGfiles1Click();
        } catch (const std::exception& e) {
            refused.push_back(e.what());
        }
    };
    command_.CreateAVIfromselectedMJPEGfiles1Click();
    EXPECT_EQ(refused, std::vector<std::string>{kAviExportRunning});
    EXPECT_FALSE(command_.Running());
    EXPECT_EQ(ProbeVideo(first)["nb_read_frames"], "20");
    EXPECT_FALSE(fs::exists(second));

    // The close comes during the fourth frame's step: three frames are in the file.
    pumps = 0;
    view_.on_pump = [&] {
        if (++pumps == 4) command_.Cancel();
    };
    // Nothing new is queued here: the path and format come from the answers the refused call left.
    command_.CreateAVIfromselectedMJPEGfiles1Click();
    EXPECT_EQ(ProbeVideo(second)["nb_read_frames"], "3");
    EXPECT_EQ(prompter_.Count("message"), 0);
}

TEST_F(MjpegAviCommandTest, ASelectionWithoutFramesIsAnError) {
    const fs::path empty = dir_.path() / "2026030110.mjpg";
    WriteMjpg(empty, {}, 0);
    SelectedFiles selection({empty.string()});
    command_.SetBrowser(&selection);
    command_.CreateAVIfromselectedMJPEGfiles1Click();
    ASSERT_EQ(prompter_.Count("message"), 1);
    // A match at position 0 tests only how the message starts, leaving room for details after it.
    EXPECT_EQ(prompter_.Texts("message")[0].rfind(kAviCreateError, 0), 0u);
    // The failure comes before a target file is asked for.
    EXPECT_EQ(prompter_.Count("save"), 0);
}

}  // namespace
}  // namespace vdl::ui
