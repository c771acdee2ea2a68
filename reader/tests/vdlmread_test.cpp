// The real reader program driven over the real link: decoded frames checked against the ffmpeg
// program's own decoding, the frame history, jumps, the end of the file, every command's status
// and the program's exits.
#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "reader/tests/readerfixtures.h"
#include "recordings/format/link/linksocket.h"
#include "recordings/format/link/readerlink.h"
#include "recordings/format/link/tclientserverhelper.h"
#include "recordings/format/link/tcsmjpgfilereader.h"
#include "testing/peerprocess.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using namespace vdl::rec;
using namespace vdl::reader::testkit;

class VdlmreadTest : public vdl::testing::TempHome {
  protected:
    std::unique_ptr<tCSmjpgfilereader> Open(const fs::path& file) {
        ReaderLinkOptions o;
        o.program = ReaderProgram();
        o.ports = &TestPorts();
        return std::make_unique<tCSmjpgfilereader>(file, PumpCallback{}, RunInThreadCallback{}, o);
    }
    // The station's side of a bare link to the real program, for commands the reader class
    // never sends as they are.
    struct RawLink {
        tclientServerHelper link;
        std::int32_t a = 0, b = 0;
        ~RawLink() {
            link.Shutdown();
            TestPorts().Release(a);
            TestPorts().Release(b);
        }
        std::int32_t Ask(std::int32_t code, std::span<const std::uint8_t> payload,
                         std::vector<std::uint8_t>& reply) {
            std::int32_t status = -1;
            EXPECT_EQ(link.Request(code, payload, status, reply), csres_ok) << code;
            return status;
        }
    };
    std::unique_ptr<RawLink> Raw() {
        auto r = std::make_unique<RawLink>();
        r->a = TestPorts().Allocate();
        r->b = TestPorts().Allocate();
        r->link.CreateClient(ReaderProgram(), r->a, r->b, 10000, {}, {});
        return r;
    }
    std::vector<std::string> ReadAll(tCSmjpgfilereader& r, std::vector<double>* times = nullptr) {
        std::vector<std::string> md5s;
        double t = 0;
        for (QImage f; !(f = r.ReadBitmap(t)).isNull();) {
            md5s.push_back(Md5OfBgr(f));
            if (times) times->push_back(t);
        }
        return md5s;
    }
};

// ffmpeg's framemd5 of the raw stream in bgr24 against the bitmaps the reader program hands
// over: both go through libswscale's default (bicubic) conversion, so they match bit for bit.
TEST_F(VdlmreadTest, EveryFrameMatchesFfmpegAndCarriesItsOwnPacketsTime) {
    for (const std::string encoder : {"h264", "h264b", "mpeg4"}) {
        SCOPED_TRACE(encoder);
        const fs::path dir = Temp() / encoder;
        fs::create_directories(dir);
        const Recording rec = MakeRecording(dir, encoder, 24);
        const auto want = FfmpegFrameMd5(rec.raw);
        ASSERT_EQ(want.size(), 24u);

        auto reader = Open(rec.fmpg);
        std::vector<double> times;
        const auto got = ReadAll(*reader, &times);
        EXPECT_EQ(got, want);  // the last frames too: the decoder is drained at the end
        // Each frame has the stamp of the record its packet came in: every stamp once, in
        // display order (with B-frames, not the order of the records).
        ASSERT_EQ(times.size(), rec.stamps.size());
        EXPECT_EQ(std::set<double>(times.begin(), times.end()),
                  std::set<double>(rec.stamps.begin(), rec.stamps.end()));
        if (encoder == "h264b") {
            EXPECT_NE(times, rec.stamps);
        } else {
            EXPECT_EQ(times, rec.stamps);
        }
        EXPECT_EQ(reader->GetPercent(), 100);
        EXPECT_EQ(reader->GetSize(), rec.size);
    }
}

// Streams that signal their colours: the bitmaps follow the matrix and range the stream says,
// as ffmpeg's do. Each case also shows that the other conversion would give other pictures,
// so a converter that ignored the signal could not pass.
TEST_F(VdlmreadTest, BitmapsTakeTheColoursTheStreamSignals) {
    struct Case {
        const char* name;
        ColourClip clip;
        const char* other_conversion;  // what a converter ignoring the signal would do
    };
    const Case cases[] = {
        {"BT.709 1080p",
         {1920, 1080, "yuv420p",
          {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"}},
         "scale=in_color_matrix=bt601,format=bgr24"},
        {"BT.601 SD",
         {720, 576, "yuv420p",
          {"-colorspace", "bt470bg", "-color_primaries", "bt470bg", "-color_trc", "gamma28"}},
         "scale=in_color_matrix=bt709,format=bgr24"},
        {"full range",
         {640, 360, "yuvj420p", {"-colorspace", "bt709", "-color_range", "pc"}},
         "scale=in_range=tv,format=bgr24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = Temp() / c.name;
        fs::create_directories(dir);
        const Recording rec = MakeColourRecording(dir, c.clip, 3);
        const auto want = FfmpegFrameMd5(rec.raw);
        ASSERT_EQ(want.size(), 3u);
        EXPECT_NE(FfmpegFrameMd5(rec.raw, c.other_conversion), want);
        auto reader = Open(rec.fmpg);
        EXPECT_EQ(ReadAll(*reader), want);
    }
}

TEST_F(VdlmreadTest, StepBackUsesTheHistoryOfThirtyFrames) {
    const Recording rec = MakeRecording(Temp(), "h264", 45);
    const auto want = FfmpegFrameMd5(rec.raw);
    auto r = Open(rec.fmpg);
    double t = 0;
    for (int i = 0; i < 5; ++i) r->ReadBitmap(t);
    r->StepBack();
    EXPECT_EQ(Md5OfBgr(r->ReadBitmap(t)), want[3]);
    EXPECT_EQ(t, rec.stamps[3]);
    EXPECT_EQ(Md5OfBgr(r->ReadBitmap(t)), want[4]);  // from the history
    EXPECT_EQ(Md5OfBgr(r->ReadBitmap(t)), want[5]);  // decoded

    for (int i = 6; i < 40; ++i) r->ReadBitmap(t);  // frames 0..39 read: 10..39 kept
    std::vector<std::string> back;
    for (int i = 0; i < 35; ++i) {
        r->StepBack();
        back.push_back(Md5OfBgr(r->ReadBitmap(t)));
    }
    EXPECT_EQ(back.front(), want[38]);
    EXPECT_EQ(back[28], want[10]);     // the oldest frame kept
    EXPECT_EQ(back.back(), want[10]);  // and no further
    // Forward again: through the history, then decoding goes on where it stopped.
    std::vector<std::string> fwd;
    for (int i = 11; i < 45; ++i) fwd.push_back(Md5OfBgr(r->ReadBitmap(t)));
    EXPECT_EQ(fwd, std::vector<std::string>(want.begin() + 11, want.end()));
}

TEST_F(VdlmreadTest, JumpsLandOnKeyFramesAndTheEndIsTheEnd) {
    const Recording rec = MakeRecording(Temp(), "h264", 40);
    const auto want = FfmpegFrameMd5(rec.raw);
    auto r = Open(rec.fmpg);
    double t = 0;
    for (int i = 0; i < 3; ++i) r->ReadBitmap(t);

    r->SetPercent(50);
    std::size_t key = 0;
    while (!(rec.keys[key] && rec.offsets[key] >= rec.size / 2)) ++key;
    EXPECT_EQ(Md5OfBgr(r->ReadBitmap(t)), want[key]);
    EXPECT_EQ(t, rec.stamps[key]);
    r->StepBack();  // the history was emptied by the jump: nothing before that frame
    EXPECT_EQ(Md5OfBgr(r->ReadBitmap(t)), want[key]);

    r->SeekEnd();
    EXPECT_TRUE(r->ReadBitmap(t).isNull());
    EXPECT_EQ(r->GetPercent(), 100);
    r->Rewind();
    EXPECT_EQ(Md5OfBgr(r->ReadBitmap(t)), want[0]);
    EXPECT_EQ(t, rec.stamps[0]);
    r->SkipFrame();
    EXPECT_EQ(Md5OfBgr(r->ReadBitmap(t)), want[2]);
    const auto jpeg = r->ReadFrame(t);
    ASSERT_TRUE(jpeg.has_value());
    EXPECT_EQ((*jpeg)[0], 0xFF);
    EXPECT_EQ(t, rec.stamps[3]);
}

TEST_F(VdlmreadTest, AFileIsFedFromItsFirstKeyFrame) {
    const Recording rec = MakeRecording(Temp(), "h264", 20);
    const auto want = FfmpegFrameMd5(rec.raw);
    // Cut the file so that it begins with the ordinary records 5..9, then key frame 10.
    const std::string bytes = [&] {
        std::ifstream in(rec.fmpg, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const fs::path cut = Temp() / "2012030510.fmpg";
    std::ofstream(cut, std::ios::binary)
        << "junk" << bytes.substr(static_cast<std::size_t>(rec.offsets[5]));
    auto r = Open(cut);
    EXPECT_EQ(ReadAll(*r), std::vector<std::string>(want.begin() + 10, want.end()));
}

TEST_F(VdlmreadTest, CommandsAnswerWithTheirStatus) {
    const Recording rec = MakeRecording(Temp(), "mpeg4", 12);
    auto raw = Raw();
    std::vector<std::uint8_t> reply;
    // Before a recording is open, reader commands fail cleanly.
    for (std::int32_t code : {cscmd_getpercent, cscmd_getsize, cscmd_nextjpeg, cscmd_seekprev}) {
        EXPECT_EQ(raw->Ask(code, {}, reply), 0) << code;
        EXPECT_TRUE(reply.empty());
    }
    // The clock needs no recording.
    const double before = vdl::platform::ToDateTime(vdl::platform::SystemClock().Now());
    EXPECT_EQ(raw->Ask(cscmd_nexttimestamp, {}, reply), csres_ok);
    ASSERT_EQ(reply.size(), 8u);
    EXPECT_GE(GetDouble(reply), before - 1e-6);

    const std::string name = rec.fmpg.string();
    EXPECT_EQ(raw->Ask(cscmd_create, AsBytes(name), reply), csres_ok);
    EXPECT_EQ(raw->Ask(cscmd_create, AsBytes(name), reply), csres_ok);  // replaces the first
    EXPECT_EQ(raw->Ask(cscmd_setpercent, AsBytes("\x01"), reply), 0);   // short payload
    EXPECT_EQ(raw->Ask(4242, {}, reply), 0);                            // unknown code
    EXPECT_TRUE(reply.empty());
    EXPECT_EQ(raw->Ask(cscmd_getsize, {}, reply), csres_ok);
    ASSERT_EQ(reply.size(), 8u);
    EXPECT_EQ(GetInt64(reply), rec.size);
    EXPECT_EQ(raw->Ask(cscmd_seekeof, {}, reply), csres_ok);
    EXPECT_EQ(raw->Ask(cscmd_nextjpeg, {}, reply), csres_ok);
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(GetInt32(reply, 8), 0);
    EXPECT_EQ(raw->Ask(cscmd_seekbof, {}, reply), csres_ok);
    EXPECT_EQ(raw->Ask(cscmd_nextbitmap, {}, reply), csres_ok);
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(GetDouble(reply), rec.stamps[0]);
    const QImage first = BitmapFromSharedView(raw->link.SharedView(), GetInt32(reply, 8));
    EXPECT_EQ(first.size(), QSize(160, 120));

    // "9999" as text ends the program without a reply.
    std::int32_t status = 0;
    EXPECT_EQ(raw->link.Request(0x39393939, {}, status, reply), csres_linkdown);
}

TEST_F(VdlmreadTest, AMissingFileAnswers2050AndServesNothingMore) {
    auto raw = Raw();
    std::vector<std::uint8_t> reply;
    EXPECT_EQ(raw->Ask(cscmd_create, AsBytes((Temp() / "gone.fmpg").string()), reply),
              csres_nofile);
    std::int32_t status = 0;
    EXPECT_EQ(raw->link.Request(cscmd_getsize, {}, status, reply), csres_linkdown);
}

TEST_F(VdlmreadTest, ANonNumericArgumentEndsTheProgramAtOnce) {
    vdl::testing::PeerProcess p(ReaderProgram().string(), {"80x1", "8002"});
    ASSERT_TRUE(p.WaitFinished(std::chrono::seconds(30)));
    EXPECT_EQ(p.ExitCode(), 2);
}

// The silence limit is shortened through VDLMREAD_SILENCE_MS, which the station never sets.
TEST_F(VdlmreadTest, SilenceEndsTheProgramButKeepAlivesDoNot) {
    const std::int32_t a = TestPorts().Allocate(), b = TestPorts().Allocate();
    vdl::platform::Fd ok = ListenLoopback(b);
    ASSERT_TRUE(ok.ok());
    vdl::testing::PeerProcess p(ReaderProgram().string(), {std::to_string(a), std::to_string(b)},
                                {.output = vdl::testing::PeerOutput::kMerged,
                                 .environment = {"VDLMREAD_SILENCE_MS=600"}});
    ASSERT_TRUE(p.Started());
    vdl::platform::Fd greeter = AcceptWithin(ok.get(), 30000);
    ASSERT_TRUE(greeter.ok());
    vdl::platform::Fd cmd = ConnectLoopback(a);
    ASSERT_TRUE(cmd.ok());
    // Keep-alives every 200 ms for well past the limit: each is echoed and the program stays.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(SendAll(cmd.get(), AsBytes(kPing)));
        ASSERT_EQ(WaitReadable(cmd.get(), 30000), 1);
        std::uint8_t echo[4];
        ASSERT_EQ(ReadSome(cmd.get(), echo), 4);
        EXPECT_EQ(std::string(echo, echo + 4), "PING");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_TRUE(p.Running());
    ASSERT_TRUE(p.WaitFinished(std::chrono::seconds(30)));  // then silence
    const std::string log = p.Printed();
    const auto cserror = log.find("cserror");
    ASSERT_NE(cserror, std::string::npos) << log;
    EXPECT_NE(log.find("killtimer fired", cserror), std::string::npos) << log;
    TestPorts().Release(a);
    TestPorts().Release(b);
}

}  // namespace

namespace {

// The station's keep-alive thread holds the program up while no request is made.
TEST_F(VdlmreadTest, TheStationsKeepAliveHoldsAnIdleLinkUp) {
    const Recording rec = MakeRecording(Temp(), "h264", 5);
    setenv("VDLMREAD_SILENCE_MS", "700", 1);
    ReaderLinkOptions o;
    o.program = ReaderProgram();
    o.ports = &TestPorts();
    o.timings.keepalive = std::chrono::milliseconds(150);
    tCSmjpgfilereader r(rec.fmpg, {}, {}, o);
    unsetenv("VDLMREAD_SILENCE_MS");
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    EXPECT_EQ(r.GetSize(), rec.size);
    EXPECT_EQ(r.LastResult(), csres_ok);
}

}  // namespace
