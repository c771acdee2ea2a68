/*
 * Exports motion-JPEG hour files to AVI and lets ffprobe, ffmpeg and djpeg judge the result, so
 * the writer is not checked by its own code. A helper joins the two halves: the source supplies
 * frames in the size of the first picture, and the exporter asks the dialogs for a file and a
 * compressor before it pulls frames into one shared bitmap. The tests also cover cancelled
 * dialogs, an operator's stop, a failing write and a failing source. In each of these the final
 * text "Valmis" must appear just when the export ended normally.
 */
#include "recordings/export/exportavi.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "recordings/export/mjpegavisource.h"
#include "recordings/tests/exportfixtures.h"
#include "testing/temphome.h"

namespace vdl::rec {
namespace {

namespace fs = std::filesystem;
using namespace testkit;

// Three hour files, the middle one empty; the last also holds a damaged picture.
struct ThreeFiles {
    // The list of pictures holds the five good ones in the order they are recorded, so its index
    // is also the number of the exported frame. The damaged record has no entry there.
    explicit ThreeFiles(const fs::path& dir, int w = 160, int h = 120) {
        const double start = Stamp(2026, 3, 1, 10, 0, 0);
        for (int i = 0; i < 5; ++i) pictures.push_back(PatternPicture(w, h, i));
        for (int i = 0; i < 5; ++i) jpegs.push_back(JpegOf(pictures[static_cast<size_t>(i)]));
        files = {(dir / "2026030110.mjpg").string(), (dir / "2026030111.mjpg").string(),
                 (dir / "2026030112.mjpg").string()};
        WriteMjpg(files[0], {jpegs[0], jpegs[1], jpegs[2]}, start);
        WriteMjpg(files[1], {}, start);
        // Times count in days, so 2.0 / 24 is two hours and puts this file at 12:00, as its name
        // says. The damaged record stands between two good ones, so skipping it must not lose the
        // one after it.
        WriteMjpg(files[2], {jpegs[3], FakeJpeg(300, 9), jpegs[4]}, start + 2.0 / 24);
    }
    std::vector<QImage> pictures;
    std::vector<std::string> jpegs;
    std::vector<std::string> files;
};

// What one export did, as seen through its callbacks: the progress texts, the labels of the
// source, and how often the compressor was asked for.
struct ExportRun {
    bool written = false;
    std::vector<std::string> texts;
    std::vector<std::string> labels;
    int compressor_questions = 0;
};

// Runs a whole export with canned dialog answers. The options are taken by value because the label
// callback is replaced here; a test may set the others. The default rate of 7 differs from the
// fallback of 5, so a lost rate would show.
ExportRun Export(const std::vector<std::string>& files, const fs::path& out,
                 std::optional<int> compressor, MjpegAviSource::Options options = {},
                 int rate = 7) {
    ExportRun run;
    options.label = [&run](const std::string& t) { run.labels.push_back(t); };
    MjpegAviSource source(files, options);
    // The size must come from the source before the export starts, as this bitmap fixes the size
    // of the video and is refilled for each frame.
    QImage bitmap(source.FrameSize(), QImage::Format_BGR888);
    bitmap.fill(Qt::black);
    AviExportDialogs dialogs{[&out] { return std::optional<std::string>(out.string()); },
                             [&run, compressor](const std::vector<std::string>& names) {
                                 ++run.compressor_questions;
                                 // Four compressors are offered. By index, 0 gives raw video, 1
                                 // mjpeg, 2 mpeg4 and 3 h264.
                                 EXPECT_EQ(names.size(), 4u);
                                 return compressor;
                             }};
    // A total of -1 means the number of frames is not known beforehand; the source ends the export
    // through its end flag.
    run.written = ExportAVI(
        dialogs, -1, [&source](int n, QImage& b, bool& end) { source.NextFrame(n, b, end); },
        [&run](int, const std::string& text, bool&) { run.texts.push_back(text); }, rate, bitmap);
    return run;
}

TEST(ExportAVI, JoinsSelectedFilesInOrderWithFramesEqualToDjpeg) {
    vdl::testing::TempDir dir;
    ThreeFiles f(dir.path());
    const fs::path out = dir.path() / "joined.avi";
    const ExportRun run = Export(f.files, out, 0);
    ASSERT_TRUE(run.written);

    auto probe = ProbeVideo(out);
    EXPECT_EQ(probe["codec_name"], "rawvideo");
    EXPECT_EQ(probe["width"], "160");
    EXPECT_EQ(probe["height"], "120");
    EXPECT_EQ(probe["r_frame_rate"], "7/1");
    // The files hold 3, 0 and 3 records, and the damaged one is dropped, which leaves 5.
    EXPECT_EQ(probe["nb_read_frames"], "5");
    EXPECT_EQ(probe["TAG:title"], "VDL Stream");

    const auto frames = DecodeFrames(out, 160, 120);
    ASSERT_EQ(frames.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const fs::path jpeg = dir.path() / ("frame" + std::to_string(i) + ".jpg");
        WriteFile(jpeg, f.jpegs[i]);
        // Raw video loses nothing, so the frames must match djpeg's output byte for byte, not just
        // closely.
        EXPECT_TRUE(frames[i] == DjpegBgr(jpeg)) << "frame " << i;
    }
    ASSERT_FALSE(run.labels.empty());
    EXPECT_EQ(run.labels.back(), "Käsitellään tiedostoa :3 - 3Ruutujen kokonaismäärä:4");
    // The unknown total is shown as it was passed, hence the -1.
    EXPECT_EQ(run.texts.front(), "Tallentaa ruutua1 - -1");
    EXPECT_EQ(run.texts.back(), "Valmis");
}

TEST(ExportAVI, EachCompressorWritesItsCodecAtTheRate) {
    vdl::testing::TempDir dir;
    ThreeFiles f(dir.path());
    const struct {
        int choice;
        const char* codec;
    } cases[] = {{1, "mjpeg"}, {2, "mpeg4"}, {3, "h264"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        const fs::path out = dir.path() / (std::string(c.codec) + ".avi");
        // A rate of 12 instead of the helper's 7 shows that the argument reaches the file.
        ASSERT_TRUE(Export(f.files, out, c.choice, {}, 12).written);
        auto probe = ProbeVideo(out);
        EXPECT_EQ(probe["codec_name"], c.codec);
        EXPECT_EQ(probe["r_frame_rate"], "12/1");
        EXPECT_EQ(probe["nb_read_frames"], "5");
        EXPECT_EQ(probe["TAG:title"], "VDL Stream");
        // Lossy, but the pictures are still the recorded ones, in order.
        const auto frames = DecodeFrames(out, 160, 120);
        ASSERT_EQ(frames.size(), 5u);
        const QImage first = f.pictures[0];
        const std::string want = Bytes(first);
        long diff = 0;
        for (size_t i = 0; i < want.size(); ++i)
            diff += std::abs(static_cast<unsigned char>(frames[0][i]) -
                             static_cast<unsigned char>(want[i]));
        // The mean difference per colour byte. A frame has 160 * 120 * 3 = 57600 bytes, so the sum
        // must stay below 460800.
        EXPECT_LT(diff / static_cast<long>(want.size()), 8);
    }
}

TEST(ExportAVI, CancelledChoices) {
    vdl::testing::TempDir dir;
    const fs::path out = dir.path() / "none.avi";
    QImage bitmap(32, 24, QImage::Format_BGR888);
    // These counters and the texts are shared by both exports below, so the checks at the end
    // cover the two together.
    int frames_asked = 0, compressor_questions = 0;
    std::vector<std::string> texts;
    const auto next = [&frames_asked](int, QImage&, bool&) { ++frames_asked; };
    const auto progress = [&texts](int, const std::string& t, bool&) { texts.push_back(t); };

    // No file: nothing is asked or written.
    AviExportDialogs no_file{[] { return std::optional<std::string>(); },
                             [&compressor_questions](const std::vector<std::string>&) {
                                 ++compressor_questions;
                                 return std::optional<int>(0);
                             }};
    EXPECT_FALSE(ExportAVI(no_file, -1, next, progress, 5, bitmap));
    EXPECT_EQ(compressor_questions, 0);
    EXPECT_FALSE(fs::exists(out));

    // No compressor: a finished file with its stream and no frames. The name gets ".avi".
    AviExportDialogs no_compressor{
        [&dir] { return std::optional<std::string>((dir.path() / "none").string()); },
        [](const std::vector<std::string>&) { return std::optional<int>(); }};
    // Declining the compressor still counts as written, unlike declining the file.
    EXPECT_TRUE(ExportAVI(no_compressor, -1, next, progress, 5, bitmap));
    EXPECT_EQ(frames_asked, 0);
    auto probe = ProbeVideo(out);
    EXPECT_EQ(probe["width"], "32");
    EXPECT_EQ(probe["TAG:title"], "VDL Stream");
    EXPECT_TRUE(DecodeFrames(out, 32, 24).empty());
    // One text for both exports: the first, without a file, reported nothing at all.
    EXPECT_EQ(texts, std::vector<std::string>{"Valmis"});
}

TEST(ExportAVI, FlippedFramesAreTurnedThenScaledToTheFirstFrameSize) {
    vdl::testing::TempDir dir;
    const double start = Stamp(2026, 3, 1, 10, 0, 0);
    const QImage big = PatternPicture(160, 120, 1);
    const std::string big_jpeg = JpegOf(big);
    const fs::path a = dir.path() / "a.mjpg", b = dir.path() / "b.mjpg";
    WriteMjpg(a, {big_jpeg}, start);
    // A camera whose resolution changed within the selection.
    WriteMjpg(b, {JpegOf(PatternPicture(64, 96, 2)), JpegOf(PatternPicture(64, 96, 3))}, start);
    const fs::path out = dir.path() / "flip.avi";
    MjpegAviSource::Options o;
    o.flip = true;
    int captions = 0;
    o.caption = [&captions](QImage& bitmap, double time) {
        ++captions;
        // The caption is drawn after scaling: the 64 x 96 pictures of the second file also arrive
        // here in the size of the first frame.
        EXPECT_EQ(bitmap.size(), QSize(160, 120));
        EXPECT_GT(time, 0);
    };
    ASSERT_TRUE(Export({a.string(), b.string()}, out, 0, o).written);
    EXPECT_EQ(captions, 3);
    auto probe = ProbeVideo(out);
    EXPECT_EQ(probe["width"], "160");
    EXPECT_EQ(probe["nb_read_frames"], "3");
    const auto frames = DecodeFrames(out, 160, 120);
    ASSERT_EQ(frames.size(), 3u);
    WriteFile(dir.path() / "big.jpg", big_jpeg);
    const std::string djpeg = DjpegBgr(dir.path() / "big.jpg");
    // The expected frame starts from djpeg's decoding, because the painted picture differs from it
    // by the JPEG loss. This image borrows the string's memory, so the string must outlive it;
    // rows are 480 bytes without padding. Mirroring both ways is a turn by 180 degrees. Frame 0 is
    // compared because it needs no scaling.
    const QImage decoded(reinterpret_cast<const uchar*>(djpeg.data()), 160, 120, 160 * 3,
                         QImage::Format_BGR888);
    EXPECT_TRUE(frames[0] == Bytes(decoded.mirrored(true, true)));
}

TEST(ExportAVI, OperatorCancelEndsAfterTheCurrentFrameAndClosesTheFile) {
    vdl::testing::TempDir dir;
    ThreeFiles f(dir.path());
    int frames = 0;
    MjpegAviSource::Options o;
    // The first two questions get no and the third yes, so two frames are written.
    o.cancelled = [&frames] { return frames++ >= 2; };
    const fs::path out = dir.path() / "cancel.avi";
    const ExportRun run = Export(f.files, out, 0, o);
    // A stop by the operator is a normal end: the export reports success and the file can be read.
    EXPECT_TRUE(run.written);
    EXPECT_EQ(ProbeVideo(out)["nb_read_frames"], "2");
    EXPECT_EQ(run.texts.back(), "Valmis");
}

// A file size limit stands for a full disk: the write fails with EFBIG.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default this signal ends the process. Ignored, it leaves the write to fail with an
        // error the exporter can report.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = saved_;
        // Lower just the soft limit. Lowering the hard one could not be undone without privileges,
        // and the destructor has to restore it.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    // Limit and handler belong to the whole process, so both go back as soon as the scope ends and
    // later tests write freely.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }

  private:
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};

TEST(ExportAVI, WriteErrorIsReportedAndNeverDone) {
    vdl::testing::TempDir dir;
    const fs::path out = dir.path() / "full.avi";
    QImage bitmap(320, 240, QImage::Format_BGR888);
    bitmap.fill(Qt::gray);
    std::vector<std::string> texts;
    AviExportDialogs dialogs{[&out] { return std::optional<std::string>(out.string()); },
                             [](const std::vector<std::string>&) { return std::optional<int>(0); }};
    std::string error;
    int written = 0;
    {
        // A raw frame takes 320 * 240 * 3 = 230400 bytes. Two fit into 524288, a third would need
        // 691200, so the export fails long before frame 100. The block ends the limit before
        // anything is checked.
        FileSizeLimit limit(512 * 1024);
        try {
            ExportAVI(
                dialogs, 100, [&written](int, QImage&, bool&) { ++written; },
                [&texts](int, const std::string& t, bool&) { texts.push_back(t); }, 5, bitmap);
        } catch (const vdl::platform::VdlError& e) {
            error = e.what();
        }
    }
    // The system's own text for EFBIG has to survive into the exception.
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_LT(written, 100);
    for (const auto& t : texts) EXPECT_NE(t, "Valmis");
}

TEST(ExportAVI, AFailingFrameSourceStillLeavesAFinishedFile) {
    vdl::testing::TempDir dir;
    const fs::path out = dir.path() / "broken.avi";
    QImage bitmap(64, 48, QImage::Format_BGR888);
    bitmap.fill(Qt::darkGreen);
    AviExportDialogs dialogs{[&out] { return std::optional<std::string>(out.string()); },
                             [](const std::vector<std::string>&) { return std::optional<int>(0); }};
    std::vector<std::string> texts;
    EXPECT_THROW(ExportAVI(
                     dialogs, -1,
                     [](int n, QImage&, bool&) {
                         // Frames are numbered from 0, so 0 and 1 are written before this throws.
                         if (n == 2) throw vdl::platform::VdlError("Et voi avata tiedostoa x");
                     },
                     [&texts](int, const std::string& t, bool&) { texts.push_back(t); }, 5,
                     bitmap),
                 vdl::platform::VdlError);
    // The exception reaches the caller, yet the file was closed properly on the way out: both
    // tools can read the two frames.
    EXPECT_EQ(ProbeVideo(out)["nb_read_frames"], "2");
    EXPECT_EQ(DecodeFrames(out, 64, 48).size(), 2u);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Valmis"), 0);
}

TEST(ExportAVI, RateZeroOrAboveFiftyBecomesFive) {
    // Rates from 1 to 50 are kept, with both ends tested; 0, 51, 255 and -1 fall outside and give
    // 5.
    const std::pair<int, int> cases[] = {{0, 5}, {51, 5}, {255, 5}, {-1, 5}, {1, 1}, {50, 50}};
    for (auto [in, want] : cases) EXPECT_EQ(AviRateOrDefault(in), want) << in;
}

TEST(MjpegAviSource, FrameSizeComesFromTheFirstFrameOfTheList) {
    vdl::testing::TempDir dir;
    const fs::path empty = dir.path() / "empty.mjpg", full = dir.path() / "full.mjpg";
    // The start of 0 has no effect, since no record is written that would carry it.
    WriteMjpg(empty, {}, 0);
    WriteMjpg(full, {JpegOf(PatternPicture(48, 32, 0))}, Stamp(2026, 1, 1, 0, 0, 0));
    // The file without frames is passed over and the next one gives the size. When no file yields
    // a frame, the list is empty or the file does not exist, there is no size to return and the
    // call throws.
    EXPECT_EQ(MjpegAviSource({empty.string(), full.string()}, {}).FrameSize(), QSize(48, 32));
    EXPECT_THROW(MjpegAviSource({empty.string()}, {}).FrameSize(), vdl::platform::VdlError);
    EXPECT_THROW(MjpegAviSource({}, {}).FrameSize(), vdl::platform::VdlError);
    EXPECT_THROW(MjpegAviSource({(dir.path() / "gone.mjpg").string()}, {}).FrameSize(),
                 vdl::platform::VdlError);
}

}  // namespace
}  // namespace vdl::rec
