// The time-line search: its windows and columns, the picture it draws, the frame count on its
// worker, and the properties of a recording.
#include <gtest/gtest.h>

#include <filesystem>

#include <QCoreApplication>

#include "platform/thread/mainthread.h"
#include "recordings/format/mjpgfilereader.h"
#include "recordings/search/recordingproperties.h"
#include "recordings/search/searchscan.h"
#include "recordings/search/searchwindow.h"
#include "recordings/search/tgraphmachine.h"
#include "recordings/tests/playerfixtures.h"
#include "testing/temphome.h"

namespace vdl::rec {
namespace {

using testkit::rk::Stamp;

// One second in the day numbers that Stamp gives.
constexpr double kSecond = 1.0 / 86400;

// An end point is a whole day number and an hour. Midnight has no fraction, so the cast to an
// integer loses nothing.
EndPoint Point(int y, int mo, int d, int h) {
    return {static_cast<std::int32_t>(Stamp(y, mo, d, 0, 0, 0)), h};
}

// A week ends at the midnight after the chosen day, whatever its hour: 15 o'clock on the 10th
// gives the end 11 March 0:00. Day and hour windows end at the chosen hour itself and reach back
// 24 hours or one. An hour window ending at 0:00 therefore starts at 23:00 the day before.
TEST(SearchWindow, WeekEndingTenthOfMarchRunsFromFourthToEleventh) {
    const auto w = MakeSearchWindow(SearchScale::Week, Point(2026, 3, 10, 15));
    EXPECT_DOUBLE_EQ(w.start, Stamp(2026, 3, 4, 0, 0, 0));
    EXPECT_DOUBLE_EQ(w.end, Stamp(2026, 3, 11, 0, 0, 0));
    EXPECT_EQ(AxisLabelTexts(SearchScale::Week, w.end),
              (std::vector<std::string>{"03/04", "03/05", "03/06", "03/07", "03/08", "03/09",
                                        "03/10", "03/11"}));
    const auto day = MakeSearchWindow(SearchScale::Day, Point(2026, 3, 10, 15));
    EXPECT_DOUBLE_EQ(day.start, Stamp(2026, 3, 9, 15, 0, 0));
    EXPECT_EQ(AxisLabelTexts(SearchScale::Day, day.end),
              (std::vector<std::string>{"15:00", "21:00", "03:00", "09:00", "15:00"}));
    const auto hour = MakeSearchWindow(SearchScale::Hour, Point(2026, 3, 10, 0));
    EXPECT_DOUBLE_EQ(hour.start, Stamp(2026, 3, 9, 23, 0, 0));
    EXPECT_EQ(AxisLabelTexts(SearchScale::Hour, hour.end),
              (std::vector<std::string>{"23:00", "23:15", "23:30", "23:45", "00:00"}));
}

// A week moves the date by 7 and keeps the hour, a day moves it by 1, and an hour carries into the
// date at midnight. The cases cross the ends of a month and of a year.
TEST(SearchWindow, StepsMoveTheEndPointByOneWindow) {
    struct Case {
        SearchScale scale;
        EndPoint from;
        int direction;
        EndPoint to;
    } cases[] = {
        {SearchScale::Week, Point(2026, 3, 10, 15), +1, Point(2026, 3, 17, 15)},
        {SearchScale::Week, Point(2026, 3, 3, 0), -1, Point(2026, 2, 24, 0)},
        {SearchScale::Day, Point(2026, 12, 31, 7), +1, Point(2027, 1, 1, 7)},
        {SearchScale::Hour, Point(2026, 3, 10, 0), -1, Point(2026, 3, 9, 23)},
        {SearchScale::Hour, Point(2026, 3, 10, 23), +1, Point(2026, 3, 11, 0)},
    };
    for (const auto& c : cases) {
        const auto got = StepEndPoint(c.scale, c.from, c.direction);
        EXPECT_EQ(got.date, c.to.date);
        EXPECT_EQ(got.hour, c.to.hour);
    }
    // The hour is cut, not rounded: one millisecond before 15:00 still gives 14.
    const auto back = EndPointOf(Stamp(2026, 3, 10, 14, 59, 59, 999));
    EXPECT_EQ(back.date, Point(2026, 3, 10, 0).date);
    EXPECT_EQ(back.hour, 14);
}

// An hour window has 600 columns of 6 seconds and a day window 480 columns of 3 minutes. A half
// goes to the even neighbour: 9 seconds is column 1.5 and 15 seconds is 2.5, and both give 2. Day
// numbers cannot hold such times exactly, so without going to whole milliseconds first a half
// could fall to either side.
TEST(SearchWindow, ColumnsRoundHalvesToEvenFromWholeMilliseconds) {
    const auto hour = MakeSearchWindow(SearchScale::Hour, Point(2026, 3, 10, 13));
    const auto day = MakeSearchWindow(SearchScale::Day, Point(2026, 3, 10, 13));
    struct Case {
        // Refers to the windows declared above, which outlive the table.
        const SearchWindow& window;
        double after_start;
        std::int64_t column;
    } cases[] = {
        {hour, 3 * kSecond, 0},          // 0.5 column
        {hour, 9 * kSecond, 2},          // 1.5
        {hour, 15 * kSecond, 2},         // 2.5
        {hour, 3.001 * kSecond, 1},
        {hour, -3 * kSecond, 0},         // -0.5
        {hour, -9 * kSecond, -2},        // -1.5
        {day, 90 * kSecond, 0},          // 1.5 minutes of 3
        {day, 270 * kSecond, 2},
        {day, 1440.0 / 1440, 480},
    };
    // Columns come back unclipped: below 0 before the window, and 480 at the end of a day, one
    // past its last column. Callers have to check the range themselves.
    for (const auto& c : cases)
        EXPECT_EQ(ColumnOf(c.window, c.window.start + c.after_start), c.column) << c.after_start;
}

TEST(SearchWindow, CandidatesAreTheHourFilesTouchingTheWindow) {
    const auto hour = MakeSearchWindow(SearchScale::Hour, Point(2026, 3, 10, 13));
    const std::vector<std::string> listing = {
        "/r/2026031011.mjpg", "/r/2026031012.mjpg", "/r/2026031013.fmpg", "/r/notes.txt",
        "/r/2026031012.fmpg.bmp", "/r/sub", "/r/2026031012.MJPG"};
    std::vector<std::string> kept;
    for (const auto& c : SearchCandidates(hour, listing)) kept.push_back(c.path);
    // Files of 11 o'clock end at the window's start; 13 o'clock starts at its end. The bitmap
    // beside an encoded-video file begins with an hour stamp too, as its recording does.
    EXPECT_EQ(kept, (std::vector<std::string>{"/r/2026031012.mjpg", "/r/2026031012.fmpg.bmp",
                                              "/r/2026031012.MJPG"}));
    // The 12 o'clock file fills the whole window, so its mark runs from 0 to 600, the end
    // included.
    const auto marks = MarkColumns(hour, Stamp(2026, 3, 10, 12, 0, 0));
    EXPECT_EQ(marks.first, 0);
    EXPECT_EQ(marks.last, 600);

    // A file begun before a day window is clipped to the line's start.
    const auto day = MakeSearchWindow(SearchScale::Day, Point(2026, 3, 10, 13));
    // The file runs from 12:30 to 13:30 and the window starts at 13:00. Its start would be column
    // -10 and becomes 0; its end lies 30 minutes in, at 3 minutes a column, which gives 10.
    const auto clipped = MarkColumns(day, Stamp(2026, 3, 9, 12, 30, 0));
    EXPECT_EQ(clipped.first, 0);
    EXPECT_EQ(clipped.last, 10);
    const auto week = MakeSearchWindow(SearchScale::Week, Point(2026, 3, 10, 0));
    // A week has 504 columns, 72 a day and 3 an hour. The last day starts at 6 * 72 = 432, and
    // 23:00 adds 69, which gives 501.
    const auto last = MarkColumns(week, Stamp(2026, 3, 10, 23, 0, 0));
    EXPECT_EQ(last.first, 501);
    EXPECT_EQ(last.last, 504);
}

TEST(SearchWindow, BarsAndClicks) {
    // One to five frames share the height 5, so that a single frame can still be seen; above that
    // the height is the count, up to 40.
    const std::pair<int, int> heights[] = {{0, 0}, {1, 5}, {4, 5}, {5, 5}, {40, 40}, {41, 40},
                                           {100000, 40}};
    for (auto [count, height] : heights) EXPECT_EQ(FrameBarHeight(count), height) << count;

    auto w = MakeSearchWindow(SearchScale::Hour, Point(2026, 3, 10, 13));
    // CountFrame adds to the window's counts and tells whether it did. Four seconds early rounds
    // to column -1 and is refused, while one second early rounds to 0 and is counted, so column 0
    // ends with 2.
    EXPECT_FALSE(CountFrame(w, w.start - 4 * kSecond));  // column -0.67
    EXPECT_FALSE(CountFrame(w, w.end));
    EXPECT_TRUE(CountFrame(w, w.start - kSecond));  // column -0.17 rounds into the line
    EXPECT_TRUE(CountFrame(w, w.start));
    EXPECT_EQ(w.counts[0], 2);

    // The line is 600 columns centred in 684: origin 42.
    EXPECT_FALSE(ClickedTime(w, 42, 684).has_value());
    EXPECT_FALSE(ClickedTime(w, 643, 684).has_value());
    // Pixel 43 is column 1, and a column is 0.1 minute. Columns 1 to 600 give a time, so the last
    // pixel, 642, is the end of the window, and the origin itself gives none.
    EXPECT_DOUBLE_EQ(*ClickedTime(w, 43, 684), w.start + 0.1 / 1440);
    EXPECT_DOUBLE_EQ(*ClickedTime(w, 642, 684), w.start + 60.0 / 1440);
}

// Rows of `colour` in picture column x.
int RowsOf(const QImage& image, int x, const QColor& colour) {
    int rows = 0;
    // Adds 1 for each row whose colour matches exactly; a blended edge would not count.
    for (int y = 0; y < image.height(); ++y) rows += image.pixelColor(x, y) == colour;
    return rows;
}

TEST(SearchPicture, BarsAreDrawnAtTheirColumnsAndHeights) {
    int published = 0;
    // The callback runs when the graph publishes its picture. Four drawing calls follow, the axis
    // and three bars, and three pictures are expected.
    tgraphmachine graph(SearchScale::Week, 684, 120, [&](const QImage&) { ++published; });
    graph.DrawTimeAxis(Stamp(2026, 3, 11, 0, 0, 0));
    graph.DrawBar(true, kSearchBarColour, 10, 5);
    graph.DrawBar(true, kSearchBarColour, 11, 40);
    graph.DrawBar(false, kSearchMarkColour, 12, 0);
    EXPECT_EQ(published, 3);
    const QImage& p = graph.Picture();
    const int x0 = (684 - 504) / 2;
    EXPECT_EQ(graph.Origin(), x0);
    // The picture is 120 rows high, with its middle line at 60. A bar of height 5 grows upward
    // from there and takes rows 56 to 60, so row 55 stays white.
    EXPECT_EQ(RowsOf(p, x0 + 10, kSearchBarColour), 5);
    EXPECT_EQ(p.pixelColor(x0 + 10, 60), kSearchBarColour);
    EXPECT_EQ(p.pixelColor(x0 + 10, 56), kSearchBarColour);
    EXPECT_EQ(p.pixelColor(x0 + 10, 55), QColor(Qt::white));
    EXPECT_EQ(RowsOf(p, x0 + 11, kSearchBarColour), 40);
    // Downward from the middle line to the axis, the axis row itself left to the axis.
    EXPECT_EQ(RowsOf(p, x0 + 12, kSearchMarkColour), 20);
    EXPECT_EQ(p.pixelColor(x0 + 12, 80), QColor(Qt::black));
    // A bar is one column wide: the mark in column 12 must not spill into 13.
    EXPECT_EQ(RowsOf(p, x0 + 13, kSearchBarColour) + RowsOf(p, x0 + 13, kSearchMarkColour), 0);
    // Ticks every 72 columns, ten rows high; nothing of the axis left of the origin.
    EXPECT_EQ(p.pixelColor(x0 + 72, 76), QColor(Qt::black));
    // Last row of the tick, which spans rows 76 to 85 around the axis at row 80. In a week 72
    // columns are one day.
    EXPECT_EQ(p.pixelColor(x0 + 72, 85), QColor(Qt::black));
    EXPECT_EQ(p.pixelColor(x0 - 1, 80), QColor(Qt::white));
}

class SearchCount : public ::testing::Test {
  protected:
    vdl::testing::TempDir home_;
    std::filesystem::path Path(const std::string& name) { return home_.path() / name; }
};

TEST_F(SearchCount, StampsOutsideTheWindowAndUnreadableStampsAreNotCounted) {
    // An hour file that also holds frames of the hour before (a clock put back).
    const double twelve = Stamp(2026, 3, 10, 12, 0, 0);
    // Seven records follow: 11:59:55 rounds to column -1, 12:59:59 and 13:00:00 give column 600,
    // and one stamp cannot be read. That leaves three to count.
    const auto file = Path("2026031012.mjpg");
    std::string bytes;
    for (double t : {twelve - 5 * kSecond, twelve, twelve + 2 * kSecond, twelve + 3 * kSecond,
                     twelve + 3599 * kSecond, twelve + 3600 * kSecond})
        bytes += testkit::rk::MjpgRecord(testkit::rk::FakeJpeg(300, 1), TimestampText(t));
    bytes += testkit::rk::MjpgRecord(testkit::rk::FakeJpeg(300, 2), "xxxxxxxxxxxxxx");
    testkit::rk::WriteFile(file, bytes);

    const auto w = MakeSearchWindow(SearchScale::Hour, Point(2026, 3, 10, 13));
    SearchCounts counts{};
    MjpgFileReader reader(file);
    // The unreadable stamp does not make the count fail; its frame is simply left out.
    EXPECT_TRUE(CountStamps(reader, w, counts, {}));
    // 12:00:00, 12:00:02 (column 0.33) and 12:00:03 (0.5, to the even column).
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[599], 0);  // 12:59:59 rounds to column 600, past the last
    // The total proves that the refused frames were not put into some other column.
    int total = 0;
    for (int c : counts) total += c;
    EXPECT_EQ(total, 3);
}

TEST_F(SearchCount, TheWorkerCountsFileByFileAndStopsAtAFileItCannotOpen) {
    const double ten = Stamp(2026, 3, 10, 10, 0, 0);
    testkit::WriteClip(Path("2026031010.mjpg"), ten, 250);
    testkit::WriteClip(Path("2026031011.mjpg"), ten + 1.0 / 24, 30);
    const auto w = MakeSearchWindow(SearchScale::Day, Point(2026, 3, 10, 12));
    // The window ends at 12:00, so the 12 o'clock file, which starts there, is dropped and need
    // not exist on disk.
    auto files = SearchCandidates(
        w, {Path("2026031010.mjpg").string(), Path("2026031011.mjpg").string(),
            Path("2026031012.mjpg").string()});
    // Added by hand after the choice of candidates, and last, so the two good files are counted
    // before the open fails.
    files.push_back({Path("2026031009.mjpg").string(), 0});  // gone before the count reached it

    std::vector<int> per_file;
    int progress = 0;
    std::string failure;
    SearchScan::Hooks hooks;
    // Sums one report. The expected 250 and 30 show that a report holds the counts of one file and
    // not a running total, which would be 280 the second time.
    hooks.file_counted = [&](const SearchCounts& counts) {
        int total = 0;
        for (int c : counts) total += c;
        per_file.push_back(total);
    };
    hooks.progress = [&] { ++progress; };
    hooks.failed = [&](const std::string& message) { failure = message; };
    {
        // The inner block releases the worker before the results are checked, and while the
        // variables its hooks refer to are still alive.
        auto scan = vdl::platform::MakeOwnedThread<SearchScan>(files, w, hooks);
        bool ended = false;
        // Set before Resume, so that even a very short run cannot end unnoticed.
        scan->OnTerminate = [&] { ended = true; };
        scan->Resume();
        ASSERT_TRUE(vdl::platform::MainThread::WaitServing([&] { return ended; },
                                                           std::chrono::seconds(60)));
    }
    EXPECT_EQ(per_file, (std::vector<int>{250, 30}));
    // The file that could not be opened does not count as progress; it only gives the failure
    // message, which names it.
    EXPECT_EQ(progress, 2);
    EXPECT_NE(failure.find("2026031009.mjpg"), std::string::npos) << failure;
}

TEST_F(SearchCount, ReleasingTheWorkerStopsTheCount) {
    const double ten = Stamp(2026, 3, 10, 10, 0, 0);
    std::vector<SearchCandidate> files;
    // Fifty files of 400 frames give the worker enough to do that it should still be counting when
    // it is released after the first report.
    for (int i = 0; i < 50; ++i) {
        const auto p = Path("2026031010_" + std::to_string(i) + ".mjpg");
        testkit::WriteClip(p, ten, 400);
        files.push_back({p.string(), ten});
    }
    int counted = 0;
    SearchScan::Hooks hooks;
    hooks.file_counted = [&](const SearchCounts&) { ++counted; };
    {
        auto scan = vdl::platform::MakeOwnedThread<SearchScan>(
            files, MakeSearchWindow(SearchScale::Day, Point(2026, 3, 10, 12)), hooks);
        // The wait ends at the first report or after 60 seconds; leaving the block then releases
        // the worker in the middle of its list.
        scan->Resume();
        vdl::platform::MainThread::WaitServing([&] { return counted >= 1; },
                                               std::chrono::seconds(60));
    }
    // Fails if the wait ran out before any file was counted. The upper limit fails if the release
    // let the whole list run through.
    EXPECT_GE(counted, 1);
    EXPECT_LT(counted, 50);
}

TEST_F(SearchCount, PropertiesShowKilobytesAndTheHour) {
    const auto file = Path("2026031012.mjpg");
    // The content is no recording, yet the properties are complete: the size comes from the file
    // and the hour from its name. 5000 bytes are 4.88 KB and are shown cut to 4.
    testkit::rk::WriteFile(file, std::string(5000, 'x'));
    const auto shown = ReadRecordingProperties(file);
    EXPECT_EQ(shown.name, file.string());
    EXPECT_EQ(shown.size, "4KB");
    EXPECT_EQ(shown.start, "12:00:00 on 10.3.2026");
    EXPECT_EQ(shown.end, "13:00:00 on 10.3.2026");

    // A name without an hour stamp gives time 0, which is midnight on 30.12.1899, and the end is
    // still one hour later. A missing file, by contrast, throws.
    const auto odd = Path("kopio.mjpg");
    testkit::rk::WriteFile(odd, "");
    const auto zero = ReadRecordingProperties(odd);
    EXPECT_EQ(zero.size, "0KB");
    EXPECT_EQ(zero.start, "00:00:00 on 30.12.1899");
    EXPECT_EQ(zero.end, "01:00:00 on 30.12.1899");
    EXPECT_THROW(ReadRecordingProperties(Path("poissa.mjpg")), std::exception);
}

}  // namespace
}  // namespace vdl::rec
