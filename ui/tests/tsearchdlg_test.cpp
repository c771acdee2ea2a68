// The time-line search window over a browser's listing of real hour files: bars from the
// worker's count, stepping, picking a moment and playing it, stopping a count; the properties
// window.
#include "ui/search/tsearchdlg.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QCoreApplication>

#include "platform/thread/mainthread.h"
#include "reader/tests/readerfixtures.h"
#include "recordings/format/stamps.h"
#include "recordings/tests/playerfixtures.h"
#include "testing/scriptedprompter.h"
#include "testing/temphome.h"
#include "ui/search/tmjpproperties.h"

namespace vdl::ui {
namespace {

using vdl::rec::testkit::rk::Stamp;

// Offers a listing and nothing else: the selection calls do nothing or return empty values. The
// list is public, so a test can change it between two actions of the dialog.
class ListingBrowser final : public vdl::rec::RecordingBrowser {
  public:
    std::vector<std::string> files;
    int CurrentIndex() const override { return 0; }
    std::string CurrentFile() const override { return {}; }
    std::string CurrentFolder() const override { return {}; }
    int Count() const override { return static_cast<int>(files.size()); }
    void SelectIndex(int) override {}
    void SelectNext() override {}
    void SelectPrevious() override {}
    std::vector<std::string> GetSelectedFiles(int) const override { return {}; }
    std::vector<std::string> ListedFiles() const override { return files; }
};

// Counts the pixels of exactly this colour in column x; they need not be adjacent.
int RowsOf(const QImage& image, int x, const QColor& colour) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) rows += image.pixelColor(x, y) == colour;
    return rows;
}

// The dialog is declared last, so it is destroyed first: it is built on the browser and the
// prompter, and its play callback writes to played_.
class SearchDialogTest : public ::testing::Test {
  protected:
    // The name and the frame times are set separately, so the caller must keep the hour in the
    // name in step with start.
    std::string Clip(const std::string& name, double start, int frames) {
        const auto path = dir_.path() / name;
        vdl::rec::testkit::WriteClip(path, start, frames);
        return path.string();
    }
    void SetEnd(int y, int mo, int d, int h) {
        dialog_.DatePicker().setDate(QDate(y, mo, d));
        dialog_.TimePicker().setTime(QTime(h, 0));
    }
    // Searches and waits until the count has ended.
    void Search() {
        // The count runs on a worker, so the wait has to serve the main thread's queue meanwhile.
        // A failed ASSERT leaves only this helper, not the test that called it.
        dialog_.Button2Click();
        ASSERT_TRUE(vdl::platform::MainThread::WaitServing([&] { return !dialog_.Counting(); },
                                                           std::chrono::seconds(60)));
        QCoreApplication::processEvents();
    }
    // Uses the window of the latest search, so it is meaningful only after Search.
    int Column(double t) const {
        return static_cast<int>(vdl::rec::ColumnOf(dialog_.Window(), t));
    }
    // Refers to the live picture, which later searches redraw; copy it to keep a snapshot.
    const QImage& Picture() const { return dialog_.Graph()->Picture(); }
    int X(int column) const { return dialog_.Graph()->Origin() + column; }

    vdl::testing::TempDir dir_;
    ListingBrowser browser_;
    vdl::testing::ScriptedPrompter prompter_;
    std::vector<std::pair<std::string, double>> played_;
    Tsearchdlg dialog_{browser_, prompter_,
                       [this](const std::string& path, double t) { played_.push_back({path, t}); }};
};

TEST_F(SearchDialogTest, AWeekSearchDrawsMarksAndBarsAndNextMovesOnAWeek) {
    const double noon = Stamp(2026, 3, 10, 12, 0, 0);
    // Noon on the 10th and midnight on the 9th fall in the week shown; the clip from noon on the
    // 3rd lies before it. The last entry has no recording name and must be passed over without a
    // message.
    browser_.files = {Clip("2026031012.mjpg", noon, 60), Clip("2026030312.mjpg", noon - 7, 60),
                      Clip("2026030900.mjpg", Stamp(2026, 3, 9, 0, 0, 0), 3),
                      (dir_.path() / "kuvat").string()};
    SetEnd(2026, 3, 10, 15);
    EXPECT_FALSE(dialog_.SpeedButton2().isEnabled());
    Search();
    // Seven whole days ending with the 10th begin on the 4th; the end hour of 15 does not shift
    // the start.
    EXPECT_DOUBLE_EQ(dialog_.Window().start, Stamp(2026, 3, 4, 0, 0, 0));
    EXPECT_TRUE(dialog_.SpeedButton1().isEnabled());
    EXPECT_TRUE(dialog_.SpeedButton2().isEnabled());
    EXPECT_TRUE(prompter_.Count("message") == 0);

    const int noon_column = Column(noon);
    // At 20 minutes a column a day takes 72 columns: 6 * 72 + 36 = 468.
    EXPECT_EQ(noon_column, 468);
    // 60 frames in one column: 40 rows, drawn one column on; 3 frames: 5 rows. The dashed
    // middle line is drawn again over the bars' lowest row.
    const auto bar_top = [&](int x) {
        // Scans down to row 60, the bars' lowest row. A bar of 40 rows fills rows 21 to 60, so its
        // top is 21.
        int y = 0;
        while (y < 60 && Picture().pixelColor(x, y) != vdl::rec::kSearchBarColour) ++y;
        return y;
    };
    EXPECT_EQ(bar_top(X(noon_column + 1)), 60 - 40 + 1);
    EXPECT_EQ(RowsOf(Picture(), X(noon_column + 1), vdl::rec::kSearchBarColour), 40 - 1);
    const int midnight = Column(Stamp(2026, 3, 9, 0, 0, 0));
    EXPECT_EQ(bar_top(X(midnight + 1)), 60 - 5 + 1);
    // The hour's mark covers four 20-minute columns and one more.
    for (int c = noon_column; c <= noon_column + 3; ++c)
        EXPECT_GE(RowsOf(Picture(), X(c), vdl::rec::kSearchMarkColour), 19) << c;
    EXPECT_EQ(RowsOf(Picture(), X(noon_column - 1), vdl::rec::kSearchMarkColour), 0);
    // Compares addresses: the image widget shows the graph's own picture, not a copy.
    EXPECT_EQ(dialog_.Image1().Shown(), &Picture());

    dialog_.SpeedButton2Click();
    // The step button starts a count itself, so the test waits here instead of calling Search,
    // which would start another.
    ASSERT_TRUE(vdl::platform::MainThread::WaitServing([&] { return !dialog_.Counting(); },
                                                       std::chrono::seconds(60)));
    EXPECT_EQ(dialog_.DatePicker().date(), QDate(2026, 3, 17));
    EXPECT_DOUBLE_EQ(dialog_.Window().start, Stamp(2026, 3, 11, 0, 0, 0));
    for (int c = 0; c < 504; ++c)
        ASSERT_EQ(RowsOf(Picture(), X(c), vdl::rec::kSearchBarColour), 0) << c;
}

TEST_F(SearchDialogTest, APickedMomentPlaysItsHourFileAndSetsTheEndPoint) {
    const double noon = Stamp(2026, 3, 10, 12, 0, 0);
    const auto file = Clip("2026031012.MJPG", noon, 5);
    // The file of the hour before is listed first and the right one has an upper-case extension;
    // neither may mislead the choice.
    browser_.files = {Clip("2026031011.mjpg", noon - 1.0 / 24, 5), file};
    dialog_.RadioButton2().setChecked(true);
    SetEnd(2026, 3, 10, 18);
    Search();
    // Day scale: 3 minutes a column, the line centred at 102.
    const int x = 102 + 360;  // 18 hours before 18:00 + 360 * 3 min = 12:00
    // The window runs from 18:00 on the 9th for 480 columns of 3 minutes, so column 360 is 18
    // hours on, at 12:00.
    dialog_.Image1MouseDown({x, 50});
    EXPECT_DOUBLE_EQ(dialog_.ClickedTime(), noon);
    dialog_.Image1MouseDown({101, 50});  // left of the line: kept
    dialog_.Image1MouseDown({102 + 481, 50});  // past its end: kept
    EXPECT_DOUBLE_EQ(dialog_.ClickedTime(), noon);
    dialog_.Openinviewer1Click();
    ASSERT_EQ(played_.size(), 1u);
    EXPECT_EQ(played_[0].first, file);
    EXPECT_DOUBLE_EQ(played_[0].second, noon);

    dialog_.Image1MouseDown({102 + 361, 50});  // 12:03
    dialog_.Setendpoint1Click();
    EXPECT_EQ(dialog_.DatePicker().date(), QDate(2026, 3, 10));
    // The end point takes whole hours, so 12:03 becomes 12:00.
    EXPECT_EQ(dialog_.TimePicker().time(), QTime(12, 0));

    // An encoded-video hour file is not opened from the time line.
    browser_.files = {(dir_.path() / "2026031012.fmpg").string()};
    dialog_.Openinviewer1Click();
    EXPECT_EQ(played_.size(), 1u);
}

TEST_F(SearchDialogTest, EncodedVideoStampsAreCountedOnTheFile) {
    const auto made = vdl::reader::testkit::MakeRecording(dir_.path(), "mpeg4", 12);
    ASSERT_FALSE(made.stamps.empty());
    const auto named = dir_.path() / (vdl::rec::HourFileStamp(made.stamps[0]) + ".fmpg");
    std::filesystem::copy_file(made.fmpg, named);
    browser_.files = {named.string()};
    // A day window ending at the start of the hour after the recording's.
    const auto end = vdl::rec::StepEndPoint(vdl::rec::SearchScale::Hour,
                                            vdl::rec::EndPointOf(made.stamps[0]), +1);
    // The date and the hour both come from the stepped end point, because a recording made after
    // 23:00 steps into the next day.
    const auto day = vdl::platform::DecodeDateTime(end.date);
    dialog_.RadioButton2().setChecked(true);
    SetEnd(day.year, day.month, day.day, end.hour);
    Search();
    std::int64_t total = 0;
    // The sum over all columns shows that each stamp is counted once, whichever column it falls
    // in.
    for (int c = 0; c < dialog_.Window().Columns(); ++c)
        total += dialog_.Window().counts[static_cast<std::size_t>(c)];
    EXPECT_EQ(total, static_cast<std::int64_t>(made.stamps.size()));
}

TEST_F(SearchDialogTest, CloseAndANewSearchStopTheCount) {
    const double ten = Stamp(2026, 3, 10, 10, 0, 0);
    // 40 files of 500 frames give the worker 20000 frames, enough to be still counting when the
    // next calls come.
    for (int i = 0; i < 40; ++i)
        browser_.files.push_back(Clip("2026031010_" + std::to_string(i) + ".mjpg", ten, 500));
    SetEnd(2026, 3, 10, 12);
    dialog_.Button2Click();
    EXPECT_TRUE(dialog_.Counting());
    dialog_.Button2Click();  // the first count is released, a new one starts
    EXPECT_TRUE(dialog_.Counting());
    dialog_.reject();        // "Sulje"
    EXPECT_FALSE(dialog_.Counting());
    // Plain auto makes a copy, so the later comparison is with the picture as it was at closing.
    const auto drawn = Picture();
    QCoreApplication::processEvents();
    // Serves whatever the stopped counts may have queued for the main thread; none of it may draw.
    vdl::platform::MainThread::ServePending();
    EXPECT_EQ(Picture(), drawn);
    EXPECT_TRUE(prompter_.Count("message") == 0);
}

TEST(RecordingPropertiesWindow, ShowsTheFileAndItsHour) {
    vdl::testing::TempDir dir;
    // The markup in the name shows that the tooltip escapes it. The content is no clip, so the
    // times can only come from the digits of the name.
    const auto file = dir.path() / "2026031012<b>.mjpg";
    vdl::rec::testkit::rk::WriteFile(file, std::string(2048 + 100, 'x'));
    Tmjpproperties window;
    window.Fill(file.string());
    EXPECT_EQ(window.Edit1().text().toStdString(), file.string());
    EXPECT_TRUE(window.Edit1().isReadOnly());
    EXPECT_TRUE(window.Edit1().toolTip().contains("&lt;b&gt;"));
    // 2148 bytes are rounded down to whole kilobytes.
    EXPECT_EQ(window.SizeLabel().text(), "2KB");
    EXPECT_EQ(window.StartLabel().text(), "12:00:00 on 10.3.2026");
    EXPECT_EQ(window.EndLabel().text(), "13:00:00 on 10.3.2026");
    EXPECT_THROW(window.Fill((dir.path() / "poissa.mjpg").string()), std::exception);
    // After a failed Fill the times of the previous file must not remain.
    EXPECT_TRUE(window.StartLabel().text().isEmpty());
}

}  // namespace
}  // namespace vdl::ui
