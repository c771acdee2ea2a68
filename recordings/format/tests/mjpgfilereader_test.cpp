/*
 * Reads .mjpg fixtures through MjpgFileReader and compares pictures, times, frame numbers and byte
 * positions with values worked out from the fixture's own layout. Most tests build their bytes
 * with MjpgRecord, which adds 67 bytes of stamp and boundary text to a picture, write them with
 * Put, then drive one reader forward, back or by percent. The reader is stateful: its position,
 * frame number and size estimate carry over from call to call, so the order of calls within a test
 * matters. Two tests take their file from tmjpgwriter instead, which checks that writer and reader
 * agree.
 */
#include "recordings/format/mjpgfilereader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QColor>

#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/jpeg.h"
#include "recordings/format/stamps.h"
#include "recordings/format/tests/recfixtures.h"
#include "recordings/format/tmjpgwriter.h"
#include "testing/fakeclock.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::rec::MjpgFileReader;
using namespace vdl::rec::testkit;

// One millisecond in days, the unit of stored date-times. For a date in 2012 a double moves in
// steps of about 0.0006 ms, so times reached by adding milliseconds are compared within 0.01 ms
// and not for equality.
constexpr double kMs = 1.0 / 86'400'000.0;

// One expected or received frame: the picture bytes without stamp or boundary, and its time, which
// is 0 when the record has no readable stamp.
struct Frame {
    std::string picture;
    double time;
};

// Reads from the reader's present position to the end, so a caller that wants the whole file must
// start at the beginning. The time starts at -1 so that the 0 checked at the end must have been
// set by the reader, even for a file without frames.
std::vector<Frame> ReadAll(MjpgFileReader& r) {
    std::vector<Frame> out;
    double t = -1;
    while (auto p = r.ReadFrame(t)) out.push_back({AsString(*p), t});
    EXPECT_EQ(t, 0) << "the end gives no time";
    return out;
}

class MjpgReaderTest : public ::testing::Test {
  protected:
    // Writes the bytes into the test's own folder and returns the path. The default name is the
    // same each time, so a second call in one test replaces the earlier file.
    fs::path Put(const std::string& bytes, const char* name = "2012030509.mjpg") {
        const fs::path p = dir_.path() / name;
        WriteFile(p, bytes);
        return p;
    }
    vdl::testing::TempDir dir_;
};

// Damaged and unusual files: every whole frame comes back, in file order, and nothing else.
TEST_F(MjpgReaderTest, FixtureTable) {
    const double t0 = Stamp(2012, 3, 5, 9, 41, 7);
    const std::string a = FakeJpeg(100, 1), b = FakeJpeg(100, 2), c = FakeJpeg(100, 3);
    const std::string big = FakeJpeg(20000, 4);
    // The first four bytes of a picture that never ends; it lures the reader into a start that has
    // to be given up for a later, real one.
    const std::string junk_start("\xFF\xD8\xFF\xE0", 4);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Frame> want;
    };
    // The rules the table fixes: a frame counts only once its whole boundary is there, so a
    // picture with a stamp and "--mybound" is still left out. Stamps in front of the first picture
    // are ignored. Frames that share a second are spread 10 ms apart, so the third gets +20 ms,
    // and the next second starts again at its exact time. An unreadable stamp (here a letter O for
    // a zero) gives time 0 but keeps the picture.
    const Case cases[] = {
        {"small frames, several in one block",
         MjpgRecord(a, "20120305094107") + MjpgRecord(b, "20120305094108") +
             MjpgRecord(c, "20120305094109"),
         {{a, t0}, {b, t0 + 1000 * kMs}, {c, t0 + 2000 * kMs}}},
        {"frames longer than a read",
         MjpgRecord(big, "20120305094107") + MjpgRecord(a, "20120305094108") +
             MjpgRecord(big, "20120305094109"),
         {{big, t0}, {a, t0 + 1000 * kMs}, {big, t0 + 2000 * kMs}}},
        {"junk before the first picture",
         "--myboundary\r garbage --mytimestamp\r20990101000000" + MjpgRecord(a, "20120305094107"),
         {{a, t0}}},
        {"no boundary at all", a + "--mytimestamp\r20120305094107" + b, {}},
        {"truncated tail",
         MjpgRecord(a, "20120305094107") + MjpgRecord(b, "20120305094108").substr(0, 60),
         {{a, t0}}},
        {"truncated inside the boundary",
         MjpgRecord(a, "20120305094107") + b + "--mytimestamp\r20120305094108--mybound",
         {{a, t0}}},
        {"three frames in one second",
         MjpgRecord(a, "20120305094107") + MjpgRecord(b, "20120305094107") +
             MjpgRecord(c, "20120305094107") + MjpgRecord(a, "20120305094108"),
         {{a, t0}, {b, t0 + 10 * kMs}, {c, t0 + 20 * kMs}, {a, t0 + 1000 * kMs}}},
        {"a bad stamp has no time and is not spread",
         MjpgRecord(a, "2012O305094107") + MjpgRecord(b, "2012O305094107") +
             MjpgRecord(c, "20120305094107"),
         {{a, 0}, {b, 0}, {c, t0}}},
        {"a record without a stamp does not borrow the next one",
         a + "--myboundary\rContent-type: image/jpeg\r\r" + MjpgRecord(b, "20120305094107"),
         {{a, 0}, {b, t0}}},
        {"1.9 MB of junk after a picture start",
         junk_start + std::string(1'950'000, 'j') + MjpgRecord(a, "20120305094107") +
             MjpgRecord(b, "20120305094108"),
         {{a, t0}, {b, t0 + 1000 * kMs}}},
        {"a huge run of bytes without any picture start",
         std::string(3'000'000, '\0') + MjpgRecord(a, "20120305094107"),
         {{a, t0}}},
        {"empty file", "", {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Made anew in each turn, so neither the position nor the spreading of equal stamps
        // carries over from the case before.
        MjpgFileReader r(Put(k.bytes));
        const auto got = ReadAll(r);
        // Must be an ASSERT: the loop below indexes both lists by the same i. A wrong count
        // therefore also ends the test before the later cases.
        ASSERT_EQ(got.size(), k.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].picture, k.want[i].picture) << "frame " << i;
            EXPECT_NEAR(got[i].time, k.want[i].time, 0.01 * kMs) << "frame " << i;
        }
    }
}

TEST_F(MjpgReaderTest, PositionsFollowTheFramesHandedOut) {
    std::string bytes;
    std::vector<std::int64_t> after;  // just past the first character of each boundary
    for (int i = 0; i < 5; ++i) {
        const std::string rec = MjpgRecord(FakeJpeg(50, i), "20120305094107");
        // A picture of 56 bytes, the 14-byte stamp mark and 14 digits put the boundary at 84, so
        // the first entry is 85. Records are 123 bytes long, which makes the second 208.
        after.push_back(static_cast<std::int64_t>(bytes.size() + rec.find("--myboundary") + 1));
        bytes += rec;
    }
    MjpgFileReader r(Put(bytes));
    EXPECT_EQ(r.GetSize(), static_cast<std::int64_t>(bytes.size()));
    double t = 0;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(r.ReadFrame(t));
        // The position belongs to the frame just returned, not to how far the reader has read
        // ahead in the file.
        EXPECT_EQ(r.GetPosition(), after[i]);
        EXPECT_EQ(r.FrameNumber(), i + 1);
    }
}

// Step back from any frame to the one before it, for frames much smaller and much larger than
// one read, with the time each had on the way forward.
TEST_F(MjpgReaderTest, StepBackReturnsThePreviousFrame) {
    for (std::size_t size : {40u, 150'000u}) {
        SCOPED_TRACE(size);
        std::string bytes;
        std::vector<std::string> pics;
        for (int i = 0; i < 6; ++i) {
            pics.push_back(FakeJpeg(size, i));
            // Frames 0 to 2 share one second and 3 to 5 the next, so the way back crosses a change
            // of second and also meets frames whose time is a spread one, such as +20 ms for frame
            // 2.
            bytes += MjpgRecord(pics.back(), i < 3 ? "20120305094107" : "20120305094108");
        }
        MjpgFileReader r(Put(bytes));
        const auto forward = ReadAll(r);
        ASSERT_EQ(forward.size(), 6u);
        r.Rewind();
        double t = 0;
        // Leaves frame index 4 as the last one returned, so the first step back must give index 3.
        for (int i = 0; i < 5; ++i) r.ReadFrame(t);
        // Walk back from frame 5 to frame 1, one step at a time.
        for (int want = 3; want >= 0; --want) {
            r.StepBack();
            const auto p = r.ReadFrame(t);
            ASSERT_TRUE(p);
            EXPECT_EQ(AsString(*p), pics[want]);
            // The 10 ms offsets must come out the same as on the way forward, although the reader
            // now arrives at the frame from behind.
            EXPECT_NEAR(t, forward[want].time, 0.01 * kMs) << want;
            EXPECT_EQ(r.FrameNumber(), want + 1);
        }
        r.StepBack();  // at the first frame: back to the start
        EXPECT_EQ(r.GetPosition(), 0);
        EXPECT_EQ(r.FrameNumber(), 0);
        ASSERT_TRUE(r.ReadFrame(t));
        r.SeekEnd();  // the player's "last frame": SeekEnd, StepBack, ReadFrame
        // The failed read at the end must not disturb the step back that follows: it still finds
        // the last frame.
        EXPECT_FALSE(r.ReadFrame(t));
        r.StepBack();
        const auto last = r.ReadFrame(t);
        ASSERT_TRUE(last);
        EXPECT_EQ(AsString(*last), pics[5]);
    }
}

TEST_F(MjpgReaderTest, StepBackAfterTheSecondFrameRewinds) {
    const std::string bytes = MjpgRecord(FakeJpeg(10, 1), "20120305094107") +
                              MjpgRecord(FakeJpeg(10, 2), "20120305094108");
    MjpgFileReader r(Put(bytes));
    double t = 0;
    r.ReadFrame(t);
    r.ReadFrame(t);
    // From the second frame the one before is the first, so the step ends at byte 0 with frame
    // number 0 and the next read counts from 1 again.
    r.StepBack();
    EXPECT_EQ(r.GetPosition(), 0);
    EXPECT_EQ(r.FrameNumber(), 0);
    ASSERT_TRUE(r.ReadFrame(t));
    EXPECT_EQ(r.FrameNumber(), 1);
}

TEST_F(MjpgReaderTest, ReadTimestampScansEveryFrameIncludingTheLast) {
    const std::string bytes = MjpgRecord(FakeJpeg(10, 1), "20120305094107") +
                              MjpgRecord(FakeJpeg(10, 2), "20120305094107") +
                              MjpgRecord(FakeJpeg(10, 3), "20120305100000");
    MjpgFileReader r(Put(bytes));
    std::vector<double> times;
    double t = 0;
    while (r.ReadTimestamp(t)) times.push_back(t);
    EXPECT_EQ(t, 0);
    ASSERT_EQ(times.size(), 3u);  // the last stamp sits in the read that meets the end
    // The 10 ms spreading applies to a scan of stamps too, so both ways of reading give a frame
    // the same time.
    EXPECT_NEAR(times[1], times[0] + 10 * kMs, 0.01 * kMs);
    // The first frame of a new second has no offset added, hence the comparison without a
    // tolerance in milliseconds.
    EXPECT_DOUBLE_EQ(times[2], Stamp(2012, 3, 5, 10, 0, 0));
    EXPECT_EQ(r.FrameNumber(), 3);

    // Stamps and frames mix: a stamp passes over one frame.
    r.Rewind();
    ASSERT_TRUE(r.ReadTimestamp(t));
    const auto p = r.ReadFrame(t);
    ASSERT_TRUE(p);
    EXPECT_EQ(AsString(*p), FakeJpeg(10, 2));
}

TEST_F(MjpgReaderTest, EmptyFileNeverDividesOrSeeksBeforeTheStart) {
    MjpgFileReader r(Put(""));
    double t = 0;
    // Percentages outside 0 to 100 are included; with a size of 0 each of them must leave position
    // and frame number at 0.
    for (int p : {-5, 0, 50, 100, 200}) {
        r.SetPercent(p);
        EXPECT_EQ(r.GetPosition(), 0);
        EXPECT_EQ(r.FrameNumber(), 0);
    }
    r.SeekEnd();
    EXPECT_EQ(r.GetPosition(), 0);
    EXPECT_FALSE(r.ReadFrame(t));
    EXPECT_FALSE(r.ReadTimestamp(t));
    // Stepping back with no frame read yet is allowed and stays at the start.
    r.StepBack();
    EXPECT_EQ(r.GetPosition(), 0);
    EXPECT_EQ(r.GetPercent(), 0);
}

TEST_F(MjpgReaderTest, PercentEstimateSeekEndAndRewind) {
    std::vector<std::string> pics;
    std::string bytes;
    for (int i = 0; i < 100; ++i) {
        // Each picture is 1006 bytes and each record 1073, so the file is 107300 bytes long.
        pics.push_back(FakeJpeg(1000, i));
        bytes += MjpgRecord(pics.back(), "20120305094107");
    }
    MjpgFileReader r(Put(bytes));
    double t = 0;
    EXPECT_EQ(r.GetPercent(), 0);
    // -1 means that no frame has been read yet to base an estimate on.
    EXPECT_EQ(r.FrameEstimate(), -1);
    r.SetPercent(50);  // no estimate yet: the frame number is not made up
    EXPECT_EQ(r.FrameNumber(), 0);
    // Half of 107300 is 53650, which is 50 * 1073 and so exactly the start of record 50.
    EXPECT_EQ(r.GetPosition(), static_cast<std::int64_t>(bytes.size() / 2));
    auto p = r.ReadFrame(t);
    ASSERT_TRUE(p);
    EXPECT_EQ(AsString(*p), pics[50]);  // the first whole picture after the middle
    // The estimate is the file size over the first frame's picture and stamp (without the
    // boundary lines): 107300 / 1034, rounded.
    EXPECT_EQ(r.FrameEstimate(), 104);

    r.Rewind();
    EXPECT_EQ(r.GetPercent(), 0);  // never below 0
    p = r.ReadFrame(t);
    ASSERT_TRUE(p);
    EXPECT_EQ(AsString(*p), pics[0]);
    EXPECT_EQ(r.GetPercent(), 0);

    r.SetPercent(25);
    EXPECT_EQ(r.FrameNumber(), 26);  // Round(0.25 * 104)
    r.SeekEnd();
    EXPECT_EQ(r.GetPercent(), 100);
    EXPECT_FALSE(r.ReadFrame(t));
}

TEST_F(MjpgReaderTest, AFileBeingRecordedCanBeReadAsItGrows) {
    vdl::testing::TempDir dir;
    vdl::testing::FakeClock clock;
    // The file name follows the writer's clock, while the stamps below are passed in by hand; both
    // are set to the same moment.
    clock.SetWall(vdl::platform::FromLocal({2012, 3, 5, 9, 41, 7, 0}));
    vdl::rec::tmjpgwriter w(clock, [&] { return dir.path().string(); });
    // Writes one complete record. The three calls must come in this order, and the reader can
    // count on the frame only after the boundary.
    auto frame = [&](unsigned seed) {
        const std::string jpeg = FakeJpeg(5000, seed);
        w.WriteJpeg({reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()});
        w.WriteTimestamp(Stamp(2012, 3, 5, 9, 41, 7));
        w.WriteBoundary();
    };
    frame(1);
    // Opens the file while the writer still holds it, so the writer's hold must not shut readers
    // out.
    MjpgFileReader r(w.OpenFileName());
    double t = 0;
    ASSERT_TRUE(r.ReadFrame(t));
    // Reaching the end is not final: the same reader, without a rewind, must find the record added
    // next.
    EXPECT_FALSE(r.ReadFrame(t));
    frame(2);
    const auto p = r.ReadFrame(t);
    ASSERT_TRUE(p);
    EXPECT_EQ(AsString(*p), FakeJpeg(5000, 2));
}

TEST_F(MjpgReaderTest, ReadBitmapDecodesAndSkipsDamage) {
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(QColor(0, 128, 255));
    const auto jpeg = vdl::platform::EncodeJpeg(img, 90);
    const std::string good(jpeg.begin(), jpeg.end());
    // The second record is whole as far as the file format goes, but its picture cannot be
    // decoded.
    MjpgFileReader r(
        Put(MjpgRecord(good, "20120305094107") + MjpgRecord(FakeJpeg(30, 1), "20120305094108")));
    double t = 0;
    const QImage bmp = r.ReadBitmap(t);
    EXPECT_EQ(bmp.size(), QSize(64, 48));
    EXPECT_DOUBLE_EQ(t, Stamp(2012, 3, 5, 9, 41, 7));
    // Damage gives a null image and no exception, so a null image alone does not tell a caller
    // that the file has ended.
    EXPECT_TRUE(r.ReadBitmap(t).isNull());  // not a real picture
    EXPECT_TRUE(r.ReadBitmap(t).isNull());  // the end
}

TEST_F(MjpgReaderTest, AMissingFileIsAnOpenError) {
    const fs::path p = dir_.path() / "nothere.mjpg";
    // Caught by hand rather than with EXPECT_THROW because the exact text, including the path, is
    // part of what is checked.
    try {
        MjpgFileReader r(p);
        ADD_FAILURE() << "opened";
    } catch (const vdl::platform::VdlError& e) {
        EXPECT_EQ(std::string(e.what()), "Et voi avata tiedostoa " + p.string());
    }
}

// A recording of ffmpeg's test source written through our writer: ffprobe and our reader
// count the same frames.
TEST_F(MjpgReaderTest, FrameCountAgreesWithFfprobe) {
    // The shell returns 0 only when both tools are found; any other result skips the test instead
    // of failing it.
    if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1")) {
        GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    }
    const fs::path src = dir_.path() / "src.mjpeg";
    const std::string make =
        "ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=10 -t 3 "
        "-f mjpeg '" +
        src.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const std::string stream = ReadFile(src);
    // The source is pictures back to back; a scan never holds FF D8 (0xFF is stuffed there).
    std::vector<std::string> pictures;
    for (std::size_t at = 0; at < stream.size();) {
        // The search starts 3 bytes in so that it does not find the start of the present picture
        // again. The last picture runs to the end of the stream.
        std::size_t next = stream.find(std::string("\xFF\xD8\xFF", 3), at + 3);
        if (next == std::string::npos) next = stream.size();
        pictures.push_back(stream.substr(at, next - at));
        at = next;
    }
    // 3 seconds at 10 pictures a second.
    ASSERT_EQ(pictures.size(), 30u);

    vdl::testing::FakeClock clock;
    clock.SetWall(vdl::platform::FromLocal({2012, 3, 5, 9, 41, 7, 0}));
    vdl::rec::tmjpgwriter w(clock, [&] { return dir_.path().string(); });
    for (const auto& pic : pictures) {
        w.WriteJpeg({reinterpret_cast<const std::uint8_t*>(pic.data()), pic.size()});
        w.WriteTimestamp(vdl::platform::ToDateTime(clock.Now()));
        w.WriteBoundary();
        // Moved after each frame, so frames 0 to 9 are stamped 09:41:07 and frame 10 is the first
        // of 09:41:08.
        clock.Advance(std::chrono::milliseconds(100));
    }
    // Asked for while the file is still open, as this is the name of the open file.
    const std::string file = w.OpenFileName();
    w.Close();

    const std::string probe =
        "ffprobe -v error -f mjpeg -count_frames -select_streams v:0 "
        "-show_entries stream=nb_read_frames -of csv=p=0 '" +
        file + "'";
    FILE* pipe = popen(probe.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[64] = {};
    // The result is kept and the pipe closed before the check, since a failing ASSERT would return
    // without closing it.
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::atoi(line), 30);

    MjpgFileReader r(file);
    const auto frames = ReadAll(r);
    ASSERT_EQ(frames.size(), 30u);
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].picture, pictures[i]);
    // The tenths of a second are lost in the 14-digit stamps and come back as 10 ms steps. Frame
    // 10 begins a new second, so its distance from frame 0 is a true 1000 ms.
    EXPECT_NEAR(frames[10].time - frames[0].time, 1000 * kMs, 0.01 * kMs);
}

}  // namespace
