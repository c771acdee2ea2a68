#include "recordings/browser/tdiskthumbmanager.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/files.h"
#include "recordings/tests/browserfixtures.h"
#include "testing/temphome.h"

namespace vdl::rec {
namespace {

namespace fs = std::filesystem;
using namespace testkit;

// Five hour files and a picture; the manager lists .mjpg and .fmpg (kinds 17) on a grid of
// three columns.
class BrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"2026031010.mjpg", "2026031011.fmpg", "2026031012.mjpg", "2026031013.mjpg",
                                 "2026031014.mjpg", "lastpic.jpg"})
            WriteFile(dir_.path() / name, MjpgRecord(JpegOf(PatternPicture(320, 240, 3)), "20260310100000"));
        m_.OnSelect = [this] { ++selects_; };
        m_.OnOpen = [this] { ++opens_; };
        m_.OnFolderChanged = [this] { ++folder_changes_; };
        m_.OnDeleteKey = [this](int) { ++delete_keys_; };
        m_.SetKinds(17);
        m_.SetActive(true);
        m_.SetGridWidth(3 * 80 + 20);
        m_.OpenFolder(dir_.path().string());
    }
    std::vector<int> SelectedIndexes() const {
        std::vector<int> s;
        for (int n = 1; n <= m_.Count(); ++n)
            if (m_.Selected(n)) s.push_back(n);
        return s;
    }
    std::string Name(int n) const { return fs::path(m_.Collection().Item(n)).filename().string(); }

    vdl::testing::TempDir dir_;
    tdiskthumbmanager m_{TestIcons()};
    int selects_ = 0, opens_ = 0, folder_changes_ = 0, delete_keys_ = 0;
};

TEST_F(BrowserTest, OpenFolderListsAndSelectsTheFirstEntry) {
    EXPECT_EQ(m_.Count(), 5);
    EXPECT_EQ(m_.CurrentIndex(), 1);
    EXPECT_EQ(m_.CurrentFile(), (fs::canonical(dir_.path()) / "2026031010.mjpg").string());
    EXPECT_EQ(m_.CurrentFolder(), fs::canonical(dir_.path()).string() + "/");
    EXPECT_EQ(SelectedIndexes(), std::vector<int>{1});
    EXPECT_EQ(selects_, 1);
    EXPECT_EQ(m_.Columns(), 3);
    EXPECT_EQ(m_.Rows(), 2);
    EXPECT_EQ(m_.ListedFiles().size(), 5u);
    // The same folder by another spelling lists nothing again; the process's folder stays.
    const fs::path cwd = fs::current_path();
    fs::create_directory(dir_.path() / "sub");
    m_.OpenFolder((dir_.path() / "sub" / "..").string());
    EXPECT_EQ(selects_, 1);
    EXPECT_EQ(fs::current_path(), cwd);
}

TEST_F(BrowserTest, MissingFolderRaisesAndKeepsTheListing) {
    try {
        m_.OpenFolder("/nonexistent/camera");
        FAIL();
    } catch (const vdl::platform::VdlError& e) {
        EXPECT_STREQ(e.what(), "/nonexistent/camera: hakemistoa ei löytynyt");
    }
    EXPECT_EQ(m_.Count(), 5);
    m_.OpenFolder("");
    EXPECT_EQ(m_.Count(), 0);
    EXPECT_EQ(m_.CurrentIndex(), 0);
    EXPECT_EQ(m_.CurrentFolder(), "");
}

TEST_F(BrowserTest, ClicksSelectAsTheGridSays) {
    struct Step {
        int shift;
        int n;
        std::vector<int> selected;
        int current;
    };
    // One sequence: plain click, Shift range both ways, Ctrl toggles, click past the end.
    const Step steps[] = {
        {0, 2, {2}, 2},
        {kShiftKey, 4, {2, 3, 4}, 2},
        {kShiftKey, 1, {1, 2}, 2},
        {kCtrlKey, 5, {1, 2, 5}, 2},
        {kCtrlKey, 1, {2, 5}, 2},
        {kCtrlKey | kShiftKey, 3, {2, 3, 5}, 2},  // Ctrl wins over Shift
        {0, 4, {4}, 4},
        {0, 4, {}, 4},  // a second plain click toggles it off
        {0, 3, {3}, 3},
        {0, 6, {}, 3},  // past the last: the current entry unselected, the cursor back on it
    };
    for (const auto& s : steps) {
        m_.GridMouseDown(s.shift);
        m_.GridClick(s.n);
        EXPECT_EQ(SelectedIndexes(), s.selected) << "click " << s.n << " shift " << s.shift;
        EXPECT_EQ(m_.CurrentIndex(), s.current) << "click " << s.n;
    }
    EXPECT_EQ(m_.CursorIndex(), 3);
    m_.GridKeyPress(1);  // Ctrl+A
    EXPECT_EQ(SelectedIndexes(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(m_.GetSelectedFiles(kKindMaskFmpg), std::vector<std::string>{m_.Collection().Item(2)});
    EXPECT_EQ(m_.GetSelectedFiles(kKindMaskMjpg).size(), 4u);
}

TEST_F(BrowserTest, KeysAndDoubleClicksOpen) {
    m_.GridDblClick(3);
    EXPECT_EQ(opens_, 1);
    EXPECT_EQ(m_.CurrentIndex(), 3);
    EXPECT_EQ(Name(3), "2026031012.mjpg");
    EXPECT_EQ(fs::path(m_.CurrentFile()).filename(), "2026031012.mjpg");
    m_.GridDblClick(9);  // past the end: nothing
    EXPECT_EQ(opens_, 1);

    m_.GridClick(2);
    m_.GridKeyDown(kKeyEnter, 0);
    m_.GridKeyUp(kKeyEnter, 0);
    EXPECT_EQ(opens_, 2);
    EXPECT_EQ(m_.CurrentIndex(), 2);
    // A key released without its press (the Enter of a closed dialog) does nothing.
    m_.GridKeyUp(kKeyEnter, 0);
    EXPECT_EQ(opens_, 2);
    m_.GridKeyDown(kKeyDelete, 0);
    m_.GridKeyUp(kKeyDelete, 0);
    EXPECT_EQ(delete_keys_, 1);

    // Before the window is shown the grid does nothing.
    m_.SetActive(false);
    m_.GridDblClick(1);
    EXPECT_EQ(opens_, 2);
}

TEST_F(BrowserTest, FoldersOpenOnDoubleClick) {
    fs::create_directories(dir_.path() / "cam2");
    WriteFile(dir_.path() / "cam2" / "2026031010.mjpg", "x");
    m_.SetKinds(17 | kKindMaskFolder);
    // With recordings listed too, folders stand in path order among them and keep their kind.
    ASSERT_EQ(Name(7), "cam2");
    EXPECT_EQ(m_.Collection().KindOf(7), kKindFolder);
    m_.GridDblClick(7);
    EXPECT_EQ(folder_changes_, 1);
    EXPECT_EQ(m_.CurrentFolder(), fs::canonical(dir_.path() / "cam2").string() + "/");
    EXPECT_EQ(m_.Collection().DisplayName(1), "..");
    m_.GridDblClick(1);  // ".." back up
    EXPECT_EQ(m_.CurrentFolder(), fs::canonical(dir_.path()).string() + "/");
}

TEST_F(BrowserTest, SelectIndexMovesWithoutMarking) {
    m_.SelectIndex(3);
    EXPECT_EQ(m_.CurrentIndex(), 3);
    EXPECT_EQ(SelectedIndexes(), std::vector<int>{});  // the first entry's mark went
    m_.SelectNext();
    m_.SelectNext();
    m_.SelectNext();  // stays on the last
    EXPECT_EQ(m_.CurrentIndex(), 5);
    EXPECT_EQ(m_.CursorIndex(), 5);
    m_.GridMouseDown(kCtrlKey);
    m_.GridClick(2);
    m_.SelectPrevious();  // Ctrl held at the last event: the marks stay
    EXPECT_EQ(m_.CurrentIndex(), 4);
    EXPECT_EQ(SelectedIndexes(), std::vector<int>{2});
}

TEST_F(BrowserTest, NewRecordingsReListAtTheNextUse) {
    WriteFile(dir_.path() / "2026031015.mjpg", "x");
    m_.NoteNewRecording();
    m_.NoteNewRecording();
    EXPECT_EQ(m_.Count(), 5);  // nothing yet
    m_.GridClick(2);
    EXPECT_EQ(m_.Count(), 6);
    EXPECT_EQ(SelectedIndexes(), std::vector<int>{2});  // the click acts on the new listing
    // Newest first takes effect at the next listing.
    m_.SetNewestFirst(true);
    EXPECT_EQ(Name(1), "2026031010.mjpg");
    m_.Refresh();
    EXPECT_EQ(Name(1), "2026031015.mjpg");
}

TEST_F(BrowserTest, ThumbnailsAreBuiltOnTheWorkerOncePerListing) {
    std::vector<int> changed;
    m_.OnCellChanged = [&changed](int n) { changed.push_back(n); };
    // The hour file being written keeps its icon.
    auto writer = vdl::platform::LockedFile::OpenAppend(dir_.path() / "2026031014.mjpg");
    ASSERT_TRUE(writer);
    const QImage icon = TestIcons()[kIconRecording];
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(m_.CellPicture(n), icon) << n;  // icons until built
    m_.WaitThumbnails();
    EXPECT_EQ(m_.CollectThumbnails(), 5);
    EXPECT_EQ(changed, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(m_.ReadLimit(), 32768);  // twice a small lastpic.jpg, at least 32,768
    for (int n : {1, 3, 4}) EXPECT_NE(m_.CellPicture(n), icon) << n;
    EXPECT_EQ(m_.CellPicture(5), icon);
    // Asked again, nothing is rebuilt.
    m_.WaitThumbnails();
    EXPECT_EQ(m_.CollectThumbnails(), 0);

    // Thumbnails off: icons only, nothing asked of the worker.
    m_.Refresh();
    m_.SetThumbnailsOn(false);
    EXPECT_EQ(m_.CellPicture(1), icon);
    m_.WaitThumbnails();
    EXPECT_EQ(m_.CollectThumbnails(), 0);
}

TEST_F(BrowserTest, ThumbnailsOfAnOldListingAreDropped) {
    m_.CellPicture(1);
    m_.Refresh();  // a new listing before the worker's result was collected
    m_.WaitThumbnails();
    EXPECT_EQ(m_.CollectThumbnails(), 0);
    EXPECT_FALSE(m_.HasThumbnail(1));
}

}  // namespace
}  // namespace vdl::rec
