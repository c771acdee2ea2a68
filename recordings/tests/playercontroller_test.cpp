/*
 * Drives a PlayerController through its public calls, with no window and no event loop, and
 * compares what reaches a FakeView with the frames written to disk. WriteClip makes a clip and
 * returns its frames, PlayFile or PlayCameraFile opens it, and the tests then call the button and
 * timer handlers by hand. FakeView keeps the pictures and messages in the order they came, so a
 * check of the whole list also proves that nothing extra arrived. Times are counted in days, and
 * frame times are parsed back from the stamp text, so they can be compared exactly.
 */
#include "recordings/player/playercontroller.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "recordings/export/exportavi.h"
#include "recordings/player/playerspeed.h"
#include "recordings/tests/playerfixtures.h"
#include "testing/temphome.h"

namespace vdl::rec {
namespace {

namespace fs = std::filesystem;
using namespace testkit;

// Start of the clips below. One hour is 1.0 / 24, so kHour + 1.0 / 24 is 11:00 of the same day.
const double kHour = rk::Stamp(2026, 3, 5, 10, 0, 0);

// googletest builds a new fixture for each test, so the folder is fresh and the view's lists start
// empty. The controllers are locals of the test bodies and go before view_, to which they report.
class PlayerControllerTest : public ::testing::Test {
  protected:
    // Only joins the path and creates nothing; it serves for missing files and for output folders
    // as well.
    fs::path Clip(const std::string& name) { return dir_.path() / name; }
    vdl::testing::TempDir dir_;
    FakeView view_;
};

// The intervals expected here are 3000 / position in milliseconds, with 0 treated as 1: position
// 20 gives 150 and position 3 gives 1000. The hint is 1000 / interval, cut to a whole number from
// 1 fps up (1000 / 150 = 6.67 shows 6) and shown with its decimals below that. The shortest
// interval, 30, has a text of its own.
TEST(PlayerSpeed, SliderPositionsGiveIntervalsAndHints) {
    struct Case {
        int position;
        int interval;
        const char* hint;
    };
    const Case cases[] = {
        {100, 30, "Suurin nopeus"},
        {20, 150, "Esitysnopeus: 6fps"},
        {50, 60, "Esitysnopeus: 16fps"},
        {3, 1000, "Esitysnopeus: 1fps"},
        {2, 1500, "Esitysnopeus: 0.666666666666667fps"},
        {1, 3000, "Esitysnopeus: 0.333333333333333fps"},
        {0, 3000, "Esitysnopeus: 0.333333333333333fps"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SlideIntervalFor(c.position), c.interval) << c.position;
        EXPECT_EQ(SpeedHint(SlideIntervalFor(c.position)), c.hint) << c.position;
    }
    // 2000 ms falls between positions 1 and 2, so no whole slider position gives it; the hint has
    // to work from the interval alone.
    EXPECT_EQ(SpeedHint(1000 / 2 * 4), "Esitysnopeus: 0.5fps");
}

// Five digits is a minimum width, not a limit: picture 100000 takes six and nothing is cut off.
// The AVI rate is kept from 1 to 50, both ends included, and 5 replaces a value outside that
// range.
TEST(PlayerNames, ExtractedPicturesAreNumberedWithAtLeastFiveDigits) {
    EXPECT_EQ(ExtractedName("2026030510", 1), "2026030510-00001.jpg");
    EXPECT_EQ(ExtractedName("2026030510", 99999), "2026030510-99999.jpg");
    EXPECT_EQ(ExtractedName("2026030510", 100000), "2026030510-100000.jpg");
    EXPECT_EQ(ExtractedName("x", 1234567), "x-1234567.jpg");
    EXPECT_EQ(AviRateOrDefault(0), 5);
    EXPECT_EQ(AviRateOrDefault(51), 5);
    EXPECT_EQ(AviRateOrDefault(50), 50);
    EXPECT_EQ(AviRateOrDefault(1), 1);
}

// A start time shows the first frame later than it, not the one at or before it.
TEST_F(PlayerControllerTest, StartTimeShowsTheFirstFrameAfterIt) {
    // Frames lie one second apart, so frames[3] is 10:00:03 and the picture expected for that
    // start time is the one of 10:00:04.
    const auto frames = WriteClip(Clip("2026030510.mjpg"), kHour, 8);
    PlayerController c(view_, FileTools());
    c.PlayFile(Clip("2026030510.mjpg"), false, false, frames[3].time);
    // Has to be an ASSERT, since back() on an empty vector is undefined.
    ASSERT_FALSE(view_.shown.empty());
    EXPECT_EQ(view_.shown.back(), Decoded(frames[4]));
    EXPECT_EQ(c.CurrentTime(), frames[4].time);
    EXPECT_EQ(view_.time_text, FrameTimeText(frames[4].time));
    EXPECT_FALSE(c.Playing());
    // The speed comes from the slider's start position.
    EXPECT_EQ(view_.interval, 150);

    // Stepping on and back again.
    c.nextbtnClick();
    // Stepping goes on from the frame on show, 4, to 5, and back again to 4, although the reader
    // itself already stands behind the frame it read last.
    EXPECT_EQ(view_.shown.back(), Decoded(frames[5]));
    c.prevbtnClick();
    EXPECT_EQ(view_.shown.back(), Decoded(frames[4]));
}

TEST_F(PlayerControllerTest, OpeningWithoutStartTimeShowsTheFirstFrame) {
    const auto frames = WriteClip(Clip("a.mjpg"), kHour, 3);
    PlayerController c(view_, FileTools());
    // A start time of 0 stands for none given. The size check below also proves that opening draws
    // the picture once, not twice.
    c.PlayFile(Clip("a.mjpg"), false, false, 0);
    ASSERT_EQ(view_.shown.size(), 1u);
    EXPECT_EQ(view_.shown[0], Decoded(frames[0]));
    // A turned picture shows the same frame upside down.
    c.SetFlip(true);
    // SetFlip redraws at once, without a step or a tick. Mirroring on both axes is a turn by 180
    // degrees, the same as the rotate180 tool of FileTools.
    EXPECT_EQ(view_.shown.back(), Decoded(frames[0]).mirrored(true, true));
}

// A frame whose stamp does not parse is passed over while one of the next two has a time.
TEST_F(PlayerControllerTest, FramesWithoutTimeArePassedOverWhenStepping) {
    // Frames 1, 3 and 4 get an unreadable stamp, so the first step has one frame to pass over and
    // the second has two, the longest run that still reaches a timed frame.
    const auto frames = WriteClip(Clip("a.mjpg"), kHour, 6, {1, 3, 4});
    PlayerController c(view_, FileTools());
    c.PlayFile(Clip("a.mjpg"), false, false, 0);
    EXPECT_EQ(view_.shown.back(), Decoded(frames[0]));
    c.nextbtnClick();
    EXPECT_EQ(view_.shown.back(), Decoded(frames[2]));
    c.nextbtnClick();  // 3 and 4 have no time: 5 is the third read
    EXPECT_EQ(view_.shown.back(), Decoded(frames[5]));
    EXPECT_EQ(c.CurrentTime(), frames[5].time);
}

TEST_F(PlayerControllerTest, PlaybackRunsToTheEndAndSaysSo) {
    const auto frames = WriteClip(Clip("a.mjpg"), kHour, 5);
    PlayerController c(view_, FileTools());
    // Opened with play on, the controller draws nothing by itself: the five pictures counted below
    // all come from the ticks, frame 0 included.
    c.PlayFile(Clip("a.mjpg"), true, false, 0);
    EXPECT_TRUE(c.Playing());
    EXPECT_TRUE(view_.play_down);
    EXPECT_TRUE(view_.On(PlayerTimer::Slide));
    int ticks = 0;
    // The limit of 20 ticks makes a controller that leaves its timer on fail the checks below
    // instead of looping for ever.
    while (view_.On(PlayerTimer::Slide) && ticks < 20) {
        c.slidetimerTimer();
        ++ticks;
    }
    ASSERT_EQ(view_.shown.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(view_.shown[i], Decoded(frames[i])) << i;
    EXPECT_FALSE(c.Playing());
    EXPECT_FALSE(view_.play_down);
    // The normal end is told in the time text and releases the play button; a message box is not
    // part of it, as the empty message list shows.
    EXPECT_EQ(view_.time_text, kEndOfFileText);
    EXPECT_TRUE(view_.messages.empty());
}

TEST_F(PlayerControllerTest, AnEmptyFileStopsTheFirstTick) {
    rk::WriteFile(Clip("e.mjpg"), "");
    PlayerController c(view_, FileTools());
    c.PlayFile(Clip("e.mjpg"), true, false, 0);
    // Opening an empty file succeeds; only the first read finds that there is no frame, so this
    // tick has to stop playback and give the message.
    c.slidetimerTimer();
    EXPECT_FALSE(c.Playing());
    EXPECT_EQ(view_.messages, std::vector<std::string>{kEmptyFileMessage});
    // Nor can it become an AVI of no size.
    QSize size;
    double start = 0, end = 0;
    EXPECT_FALSE(c.PrepareAvi(size, start, end));
    EXPECT_EQ(view_.messages.back(), kEmptyFileMessage);
}

// A failed open gives one message and leaves the controller without a reader. The buttons and the
// tick must cope with that state, since they can still be called.
TEST_F(PlayerControllerTest, FilesThatCannotBeOpenedLeaveNoReader) {
    PlayerController c(view_, FileTools());
    c.PlayFile(Clip("missing.mjpg"), false, false, 0);
    EXPECT_FALSE(c.HasReader());
    EXPECT_EQ(view_.messages, std::vector<std::string>{kErrorOpeningFile});
    c.nextbtnClick();
    c.playbtnClick();
    c.slidetimerTimer();
    EXPECT_TRUE(view_.shown.empty());
}

// A reader whose every read fails, as a reader link whose program died; it counts closes.
class FailingReader final : public vdl::rec::tmjpgfilereader {
  public:
    // The counter belongs to the test and has to outlive the readers, because the controller may
    // close one as late as its own destruction.
    explicit FailingReader(int* closes) : closes_(closes) {}
    void SetPercent(std::int32_t) override {}
    std::int32_t GetPercent() override { return 0; }
    // Not zero, so the failure under test is the throwing read and not an empty file.
    std::int64_t GetSize() override { return 100; }
    std::int64_t GetPosition() override { return 0; }
    void Close() override { ++*closes_; }
    std::optional<vdl::rec::JpegPicture> ReadFrame(double&) override {
        throw vdl::platform::VdlError("Error during remote readframe : 3");
    }
    bool ReadTimestamp(double&) override { return false; }
    void SkipFrame() override {}
    void StepBack() override {}
    void Rewind() override {}
    void SeekEnd() override {}

  private:
    int* closes_;
};

TEST_F(PlayerControllerTest, ALinkFailureStopsPlaybackWithOneMessage) {
    int closes = 0;
    PlayerTools tools;
    // Makes a new reader at every open, all on the same counter, so closes adds up over the
    // readers of this test.
    tools.open_reader = [&closes](const std::string&) {
        return std::make_unique<FailingReader>(&closes);
    };
    PlayerController c(view_, tools);
    c.PlayCameraFile("x.mjpg", true, 3, 2, "Piha", false, 0);
    EXPECT_EQ(view_.caption, "Piha");
    c.slidetimerTimer();
    // The first tick has already stopped playback, so this one must not read again and bring a
    // second message.
    c.slidetimerTimer();
    EXPECT_FALSE(c.Playing());
    EXPECT_FALSE(view_.On(PlayerTimer::Slide));
    EXPECT_EQ(view_.messages, std::vector<std::string>{"Error during remote readframe : 3"});

    // A second camera-mode call while one is open does nothing.
    EXPECT_FALSE(c.PlayCameraFile("y.mjpg", false, 1, 1, "Portti", false, 0));
    // The refused call must leave the open reader alone, so nothing has been closed yet.
    EXPECT_EQ(closes, 0);
    // Playing a file now closes the open reader (its program and ports) first.
    c.PlayFile("z.mjpg", false, false, 0);
    // One close for the camera file's reader. The new reader throws on its first read too but
    // stays open; only FinishPlayback brings the count to 2.
    EXPECT_EQ(closes, 1);
    c.FinishPlayback();
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(c.CameraMode());
}

TEST_F(PlayerControllerTest, PositionSliderShowsTheFrameAtThePercentAndPlaysOn) {
    const auto frames = WriteClip(Clip("a.mjpg"), kHour, 40);
    PlayerController c(view_, FileTools());
    c.PlayFile(Clip("a.mjpg"), true, false, 0);
    // Starts a drag: ticks are ignored until psliderTrackEnd gives the final percent, so playback
    // cannot move the picture under the user's hand.
    c.psliderTrack();
    c.slidetimerTimer();  // no tick while dragging
    EXPECT_TRUE(view_.shown.empty());
    c.psliderTrackEnd(50);
    ASSERT_EQ(view_.shown.size(), 1u);
    // The view holds only the picture, so the frame is looked up by its time, which is unique
    // because frames are a second apart.
    const auto it = std::find_if(frames.begin(), frames.end(),
                                 [&](const ClipFrame& f) { return f.time == c.CurrentTime(); });
    ASSERT_NE(it, frames.end());
    EXPECT_EQ(view_.shown[0], Decoded(*it));
    const auto index = it - frames.begin();
    // Half of 40 frames is frame 20. The range leaves some room, as the JPEGs need not be equally
    // long and a position in the file need not fall on the start of a record.
    EXPECT_GE(index, 17);
    EXPECT_LE(index, 22);
    EXPECT_TRUE(c.Playing());  // it was playing before the drag
}

TEST_F(PlayerControllerTest, SavingTheRecordingCopiesItButNeverOntoItself) {
    WriteClip(Clip("2026030510.fmpgx"), kHour, 3);
    fs::copy_file(Clip("2026030510.fmpgx"), Clip("2026030510.mjpg"));
    const std::string original = rk::ReadFile(Clip("2026030510.mjpg"));
    PlayerController c(view_, FileTools());
    c.PlayFile(Clip("2026030510.mjpg"), false, false, 0);

    // Three spellings of the open file: its own name, the name without extension, which is
    // completed from the open file, and a path through "." that a plain comparison of strings
    // would take for another file.
    for (const auto& same : {Clip("2026030510.mjpg"), Clip("2026030510"),
                             dir_.path() / "." / "2026030510.mjpg"}) {
        try {
            c.SaveRecordingAs(same);
            // Reached only when SaveRecordingAs did not throw, so an accepted save onto the open
            // file is reported with the path that got through.
            ADD_FAILURE() << same;
        } catch (const vdl::platform::VdlError& e) {
            EXPECT_STREQ(e.what(), kSameFileMessage);
        }
    }
    // A refusal after the target had been opened for writing would already have emptied the
    // recording, so the bytes are checked as well as the exception.
    EXPECT_EQ(rk::ReadFile(Clip("2026030510.mjpg")), original);

    c.SaveRecordingAs(Clip("copy"));  // the extension of the open file is kept
    EXPECT_EQ(rk::ReadFile(Clip("copy.mjpg")), original);
    // A different file that already exists is replaced, without a question from the controller.
    rk::WriteFile(Clip("old.mjpg"), "old");
    c.SaveRecordingAs(Clip("old.mjpg"));
    EXPECT_EQ(rk::ReadFile(Clip("old.mjpg")), original);
}

TEST_F(PlayerControllerTest, ExtractionWritesTheRecordedBytesFromOnePercentOn) {
    // The extra ".x" shows that picture names take the part before the first dot, 2026030510, and
    // not the whole stem.
    const auto frames = WriteClip(Clip("2026030510.x.mjpg"), kHour, 12);
    const auto size = static_cast<std::int64_t>(fs::file_size(Clip("2026030510.x.mjpg")));
    PlayerController c(view_, FileTools());
    c.PlayFile(Clip("2026030510.x.mjpg"), false, false, 0);
    fs::create_directory(Clip("out"));
    CountingProgress progress;
    c.ExtractJpegs(Clip("out"), progress);
    EXPECT_EQ(progress.begun, 1);
    EXPECT_EQ(progress.ended, 1);

    // Finds the first record that starts at or after one percent of the file. With 12 records of
    // similar length that point lies inside record 0, so first becomes 1 and 11 pictures are
    // expected.
    std::size_t first = 0;
    while (frames[first].offset < size / 100) ++first;
    const std::size_t written = frames.size() - first;
    // Counts every entry of the folder, so a stray or partial file fails the test too.
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(Clip("out")),
                                                     fs::directory_iterator())),
              written);
    for (std::size_t i = 0; i < written; ++i) {
        // Numbers start at 1 with the first picture written, not with its place in the recording:
        // 00001 holds frames[first]. The bytes must equal the recorded JPEG, so the picture is not
        // encoded again.
        const auto path = Clip("out") / ExtractedName("2026030510", static_cast<int>(i) + 1);
        EXPECT_EQ(rk::ReadFile(path), rk::AsString(frames[first + i].jpeg)) << path;
    }
    EXPECT_EQ(progress.labels.back(), "Tiedoston poiminta" + std::to_string(written));

    // "Peru" stops it.
    fs::create_directory(Clip("cancelled"));
    CountingProgress cancel;
    // Cancelled() answers false twice and then true, so exactly two pictures are written. The
    // progress window must still be closed, once.
    cancel.cancel_after = 2;
    c.ExtractJpegs(Clip("cancelled"), cancel);
    EXPECT_EQ(std::distance(fs::directory_iterator(Clip("cancelled")), fs::directory_iterator()),
              2);
    EXPECT_EQ(cancel.ended, 1);
}

// Frames of the AVI conversion: only those of the period, frames without time always, and an
// empty period gives one frame, the blank bitmap.
TEST_F(PlayerControllerTest, AviFramesFollowThePeriod) {
    // Frame 6 has no time, and the third argument of PlayFile turns the pictures, so the frames
    // expected below are turned too.
    const auto frames = WriteClip(Clip("a.mjpg"), kHour, 10, {6}, {32, 24});
    PlayerController c(view_, FileTools());
    c.PlayFile(Clip("a.mjpg"), false, true, 0);
    QSize size;
    double start = 0, end = 0;
    ASSERT_TRUE(c.PrepareAvi(size, start, end));
    EXPECT_EQ(size, QSize(32, 24));
    EXPECT_DOUBLE_EQ(start, kHour);
    // The ten frames span 9 seconds, but the period offered runs to the last second of the hour,
    // 3599 seconds after the start. The tolerance is a millisecond, as the difference of two day
    // numbers is not exact.
    EXPECT_NEAR((end - start) * 86400, 3599, 1e-3);

    // Converts the open clip from its start and collects the bitmaps. PrepareAvi comes before
    // SetAviPeriod, so that the period asked for is the one in force. One bitmap is passed to
    // every call, so a call that draws nothing repeats the picture before it; the limit of 50 ends
    // a conversion that never says it is done.
    auto run = [&](double from, double to) {
        c.PrepareAvi(size, start, end);
        c.SetAviPeriod(from, to);
        CountingProgress progress;
        std::vector<QImage> out;
        QImage bitmap(size, QImage::Format_RGB888);
        bitmap.fill(Qt::black);
        for (int n = 0; n < 50 && c.AviNextFrame(n, bitmap, progress); ++n) out.push_back(bitmap);
        return out;
    };
    // Frames 3..5 and the time-less frame 6, turned; the frames after the period run out in
    // one more call, which leaves the bitmap as it was.
    const auto period = run(frames[3].time, frames[5].time);
    // Frames 3, 4, 5 and 6 make four, and the closing call that finds nothing more makes the
    // fifth.
    ASSERT_EQ(period.size(), 5u);
    const auto turned = [](const ClipFrame& f) {
        // QImage counts images of different formats as unequal, so the expected picture is brought
        // to the bitmap's RGB888.
        return Decoded(f).mirrored(true, true).convertToFormat(QImage::Format_RGB888);
    };
    EXPECT_EQ(period[0], turned(frames[3]));
    EXPECT_EQ(period[2], turned(frames[5]));
    EXPECT_EQ(period[3], turned(frames[6]));
    EXPECT_EQ(period[4], period[3]);

    // A period without frames: one frame, the blank bitmap.
    WriteClip(Clip("b.mjpg"), kHour, 10, {}, {32, 24});
    c.PlayFile(Clip("b.mjpg"), false, false, 0);
    // One day after the recording, so no frame fits. The clip has no unreadable stamps, because a
    // frame without time would be delivered whatever the period.
    const auto none = run(kHour + 1, kHour + 2);
    ASSERT_EQ(none.size(), 1u);
    QImage blank(size, QImage::Format_RGB888);
    blank.fill(Qt::black);
    EXPECT_EQ(none[0], blank);
}

// Work that reads the recording between served events holds its reader: stepping, playback,
// the position slider, redrawing and opening another file do nothing meanwhile, a second work
// is refused, and an end of the player asked for meanwhile stops the work at its next step and
// closes the reader once the work has ended.
TEST_F(PlayerControllerTest, WorkHoldsTheReaderUntilItEnds) {
    const auto frames = WriteClip(Clip("a.mjpg"), kHour, 10);
    // An hour later than the first clip, so a wrongly accepted change of file would show in
    // CurrentTime too.
    WriteClip(Clip("b.mjpg"), kHour + 1.0 / 24, 10);
    PlayerController c(view_, FileTools());
    c.PlayFile(Clip("a.mjpg"), false, false, 0);
    ASSERT_EQ(c.CurrentTime(), frames[0].time);
    {
        // Marks the controller busy for as long as this block lasts; the destructor at its end
        // does the closing that was put off.
        PlayerController::Work work(c);
        EXPECT_TRUE(c.Working());
        // The constructor throws, so no second object exists whose destructor could end the outer
        // work early.
        EXPECT_THROW(PlayerController::Work again(c), platform::VdlError);
        c.nextbtnClick();
        c.prevbtnClick();
        c.psliderTrackEnd(80);
        c.RedrawCurrentFrame();
        c.playbtnClick();
        c.slidetimerTimer();
        EXPECT_FALSE(c.Playing());
        c.PlayFile(Clip("b.mjpg"), true, false, 0);
        EXPECT_EQ(c.PlayedFile(), Clip("a.mjpg").string());
        // Of all the calls above only PlayFile reports the refusal; the buttons, slider and tick
        // stay silent.
        EXPECT_EQ(view_.messages, std::vector<std::string>{kPlayerBusy});
        EXPECT_EQ(c.CurrentTime(), frames[0].time);
        // The work's reader is where the work left it: just after the frame on show.
        QImage bitmap(64, 48, QImage::Format_RGB888);
        CountingProgress progress;
        c.SetAviPeriod(kHour, kHour + 1.0 / 24);
        // Reading frame 1 here proves that none of the refused calls moved the reader away from
        // where frame 0 left it.
        ASSERT_TRUE(c.AviNextFrame(0, bitmap, progress));
        EXPECT_EQ(bitmap, Decoded(frames[1]).convertToFormat(QImage::Format_RGB888));

        c.FinishPlayback();
        // The end is only noted: the reader must survive until the work lets go of it. The next
        // call returns false, which is how a conversion learns that it should stop.
        EXPECT_TRUE(c.HasReader());
        EXPECT_FALSE(c.AviNextFrame(1, bitmap, progress));
    }
    EXPECT_FALSE(c.Working());
    EXPECT_FALSE(c.HasReader());
}

// The browser walk of camera mode.
class FakeBrowser final : public RecordingBrowser {
  public:
    std::vector<std::string> files;
    // Counted from 1, as the checks below do; 0 means nothing is selected.
    int current = 0;
    int CurrentIndex() const override { return current; }
    std::string CurrentFile() const override {
        return current >= 1 && current <= Count() ? files[current - 1] : "";
    }
    std::string CurrentFolder() const override { return ""; }
    int Count() const override { return static_cast<int>(files.size()); }
    void SelectIndex(int n) override {
        // An index outside the list is ignored, so SelectNext on the last entry keeps the
        // selection. The controller meets the end of the walk in this way.
        if (n >= 1 && n <= Count()) current = n;
    }
    void SelectNext() override { SelectIndex(current + 1); }
    void SelectPrevious() override { SelectIndex(current - 1); }
    std::vector<std::string> GetSelectedFiles(int) const override { return {}; }
    std::vector<std::string> ListedFiles() const override { return files; }
};

TEST_F(PlayerControllerTest, CameraModeWalksTheBrowserHourByHour) {
    const auto first = WriteClip(Clip("2026030510.mjpg"), kHour, 3);
    const auto second = WriteClip(Clip("2026030511.mjpg"), kHour + 1.0 / 24, 3);
    FakeBrowser browser;
    browser.files = {Clip("2026030510.mjpg"), Clip("2026030511.mjpg")};
    browser.current = 1;
    int selected = 0;
    auto tools = FileTools();
    // The current camera is 1 while the player is opened for camera 2, so the walk has to switch
    // before it uses the browser.
    tools.current_camera = [] { return 1; };
    tools.select_camera = [&selected](int n) { selected = n; };

    // Playing a plain file does not allow walking, even with a browser set: the button must not
    // start the Next timer. This controller reports to view_, and the camera one below gets its
    // own view, so their timers do not mix.
    PlayerController file_mode(view_, FileTools());
    file_mode.SetBrowser(&browser);
    file_mode.PlayFile(browser.files[0], false, false, 0);
    EXPECT_FALSE(file_mode.CanWalk());
    file_mode.SpeedButton2Click();
    EXPECT_FALSE(view_.On(PlayerTimer::Next));

    FakeView view;
    PlayerController c(view, tools);
    c.SetBrowser(&browser);
    c.PlayCameraFile(browser.files[0], true, 1, 2, "Piha", false, 0);
    EXPECT_TRUE(c.CanWalk());
    c.slidetimerTimer();
    // The click only stops playback and starts the Next timer; the new file is opened in
    // nexttimerTimer. Until then ChangingFile holds back the ticks.
    c.SpeedButton2Click();
    EXPECT_EQ(selected, 2);  // the player's camera becomes the current one
    EXPECT_TRUE(c.ChangingFile());
    EXPECT_FALSE(c.Playing());
    c.slidetimerTimer();  // no tick during the change
    EXPECT_EQ(view.shown.size(), 1u);
    EXPECT_TRUE(view.On(PlayerTimer::Next));
    c.nexttimerTimer();
    EXPECT_FALSE(c.ChangingFile());
    EXPECT_EQ(c.PlayedFile(), browser.files[1]);
    EXPECT_EQ(c.BrowserIndex(), 2);
    EXPECT_TRUE(view.On(PlayerTimer::Kickoff));  // it was playing: it plays on
    // After a step forward playback waits for this timer, unlike the step back further down, which
    // plays at once.
    c.kickofftimerTimer();
    c.slidetimerTimer();
    EXPECT_EQ(view.shown.back(), Decoded(second[0]));
    EXPECT_TRUE(view.messages.empty());

    // On the last entry ">" reopens the same file and says so; "<" on the first likewise.
    c.SpeedButton2Click();
    c.nexttimerTimer();
    EXPECT_EQ(view.messages, std::vector<std::string>{kAlreadyLastFile});
    EXPECT_EQ(c.PlayedFile(), browser.files[1]);
    EXPECT_TRUE(c.HasReader());
    c.kickofftimerTimer();
    c.SpeedButton1Click();
    c.prevtimerTimer();
    EXPECT_TRUE(c.Playing());  // the previous file resumes at once
    c.SpeedButton1Click();
    c.prevtimerTimer();
    EXPECT_EQ(view.messages.back(), kAlreadyFirstFile);
    EXPECT_EQ(c.PlayedFile(), browser.files[0]);
    // The first file was reopened and not merely left open, so the next tick starts again at its
    // frame 0.
    c.slidetimerTimer();
    EXPECT_EQ(view.shown.back(), Decoded(first[0]));
}

}  // namespace
}  // namespace vdl::rec
