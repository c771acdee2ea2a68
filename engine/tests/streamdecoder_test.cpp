// The live decoder on real streams made by ffmpeg: its pictures take the colours the stream
// signals (within 2 levels of ffmpeg's own conversion), and its failures reach the error log
// once per run.
#include "engine/streams/streamdecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QByteArray>

#include "engine/helpers/terrorlog.h"
#include "engine/streams/picturepool.h"
#include "engine/streams/streamerrorlog.h"
#include "engine/tests/streamspeers.h"
#include "testing/peerprocess.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::engine::streams::DecodedFrame;
using vdl::engine::streams::StreamDecoder;
using vdl::testing::PeerProcess;

class StreamDecoderTest : public vdl::testing::TempHome {
  protected:
    // Colour bars (or another lavfi source) through libx264, frames long.
    fs::path MakeClip(const std::string& name, int w, int h, const std::string& pix_fmt,
                      const std::vector<std::string>& colour_args, int frames,
                      const std::string& source = "smptehdbars") {
        const fs::path clip = Temp() / (name + ".h264");
        std::vector<std::string> args{
            "-y", "-v", "error", "-f", "lavfi", "-i",
            source + "=size=" + std::to_string(w) + "x" + std::to_string(h) + ":rate=25",
            "-frames:v", std::to_string(frames), "-pix_fmt", pix_fmt};
        args.insert(args.end(), colour_args.begin(), colour_args.end());
        args.insert(args.end(),
                    {"-c:v", "libx264", "-preset", "ultrafast", "-f", "h264", clip.string()});
        PeerProcess("ffmpeg", args, {.output = PeerProcess::Output::kCapture}).ReadAll();
        return clip;
    }
    // Every frame of the clip as ffmpeg converts it to bgr24 (after filter when one is given).
    static QByteArray FfmpegBgr(const fs::path& clip, const std::string& filter = {}) {
        std::vector<std::string> args{"-v", "error", "-i", clip.string()};
        if (!filter.empty()) args.insert(args.end(), {"-vf", filter});
        args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "bgr24", "-"});
        PeerProcess ffmpeg("ffmpeg", args, {.output = PeerProcess::Output::kCapture});
        return QByteArray::fromStdString(ffmpeg.ReadAll());
    }
    // The decoder over one input to its end: its frames, and its failures in order.
    struct Run {
        std::vector<DecodedFrame> frames;
        std::vector<std::string> errors;
    };
    static Run Decode(const std::string& url) {
        Run run;
        std::mutex mu;
        StreamDecoder decoder;
        StreamDecoder::Input input;
        input.url = url;
        input.errors = [&](const std::string& text) {
            std::lock_guard lock(mu);
            run.errors.push_back(text);
        };
        decoder.Start(std::move(input),
                      [&](const DecodedFrame& frame) {
                          std::lock_guard lock(mu);
                          run.frames.push_back(frame);
                      },
                      {});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!decoder.Ended() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(decoder.Ended()) << url;
        decoder.Stop();
        return run;
    }
    // A moving clip of whole access units as a camera's bytes, each unit as ffmpeg splits it.
    struct UnitClip {
        std::vector<vdl::engine::testkit::FfmpegPacket> units;
        std::string bytes;
        // How many bytes make units [0, whole), and the first half of unit `whole` with half.
        std::size_t Bytes(std::size_t whole, bool half) const {
            std::size_t n = half ? units[whole].size / 2 : 0;
            for (std::size_t i = 0; i < whole; ++i) n += units[i].size;
            return n;
        }
        // Unit i as Seen gives a packet handed on.
        std::string Unit(std::size_t i) const {
            return units[i].md5 + " " + std::to_string(units[i].size);
        }
    };
    UnitClip MakeUnitClip(const std::string& name, std::size_t frames) {
        const fs::path clip =
            MakeClip(name, 160, 120, "yuv420p", {}, static_cast<int>(frames), "testsrc2");
        UnitClip out;
        out.units = vdl::engine::testkit::FfmpegPackets(clip.string(), frames, {});
        std::ifstream in(clip, std::ios::binary);
        out.bytes.assign(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(out.units.size(), frames);
        return out;
    }
    static std::string Seen(std::span<const std::uint8_t> data) {
        return vdl::engine::testkit::Md5(data.data(), data.size()) + " " +
               std::to_string(data.size());
    }

    // The largest difference of any byte between a picture and a frame of ffmpeg's bgr24.
    static int MaxDifference(const QImage& picture, const QByteArray& bgr, int frame) {
        const int row = picture.width() * 3;
        const qsizetype at = static_cast<qsizetype>(frame) * row * picture.height();
        if (bgr.size() < at + static_cast<qsizetype>(row) * picture.height()) return 256;
        int worst = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const uchar* ours = picture.constScanLine(y);
            const auto* theirs = reinterpret_cast<const uchar*>(bgr.constData() + at + y * row);
            for (int x = 0; x < row; ++x) worst = std::max(worst, std::abs(ours[x] - theirs[x]));
        }
        return worst;
    }
};

TEST_F(StreamDecoderTest, PicturesAreWithinTwoLevelsOfFfmpegsInTheColoursTheStreamSignals) {
    struct Case {
        const char* name;
        int w, h;
        const char* pix_fmt;
        std::vector<std::string> colour_args;
        std::string other_conversion;  // what a decoder ignoring the signal would do
    };
    const Case cases[] = {
        {"bt709-1080p", 1920, 1080, "yuv420p",
         {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"},
         "scale=in_color_matrix=bt601,format=bgr24"},
        {"bt601-sd", 720, 576, "yuv420p",
         {"-colorspace", "bt470bg", "-color_primaries", "bt470bg", "-color_trc", "gamma28"},
         "scale=in_color_matrix=bt709,format=bgr24"},
        {"full-range", 640, 360, "yuvj420p", {"-colorspace", "bt709", "-color_range", "pc"},
         "scale=in_range=tv,format=bgr24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path clip = MakeClip(c.name, c.w, c.h, c.pix_fmt, c.colour_args, 3);
        const QByteArray want = FfmpegBgr(clip);
        const QByteArray other = FfmpegBgr(clip, c.other_conversion);
        const Run run = Decode(clip.string());
        EXPECT_TRUE(run.errors.empty());
        ASSERT_EQ(run.frames.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const DecodedFrame& f = run.frames[static_cast<std::size_t>(i)];
            // Asked for after the decoder has gone: the frame keeps what it needs.
            const QImage full = f.Full();
            ASSERT_EQ(full.size(), QSize(c.w, c.h));
            EXPECT_EQ(full.format(), QImage::Format_BGR888);
            EXPECT_LE(MaxDifference(full, want, i), 2) << "frame " << i;
            EXPECT_GT(MaxDifference(full, other, i), 2) << "frame " << i;
            EXPECT_EQ(f.Quarter().size(), QSize(c.w / 4, c.h / 4));
        }
        // The quarter is the same scene: its top-left pixel is the full picture's.
        const QImage q = run.frames[0].Quarter();
        const QImage full = run.frames[0].Full();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(q.constScanLine(0)[k], full.constScanLine(0)[k], 2);
    }
}

// What the views draw: each frame at exactly the size it is shown, in one pass from the
// decoder's picture (bilinear when smaller, bicubic when larger), within 2 levels of ffmpeg's
// own scaling and conversion of the same frame (an odd width as ffmpeg scales one column more,
// that column left out);
// made once per size and shared; its buffers reused from frame to frame, a picture still held
// never written over; no full-size conversion for it.
TEST_F(StreamDecoderTest, ShownPicturesAreFfmpegsScalingInOnePassIntoReusedBuffers) {
    const fs::path clip =
        MakeClip("moving-1080p", 1920, 1080, "yuv420p", {"-colorspace", "bt709"}, 6, "testsrc2");
    struct Case {
        QSize size;
        const char* filter;  // smaller with the tent filter, larger with bicubic
    };
    const Case cases[] = {{{1920, 1080}, "bilinear"},
                          {{960, 540}, "bilinear"},
                          {{701, 393}, "bilinear"},
                          {{2401, 1351}, "bicubic"}};
    for (const auto& [size, filter] : cases) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        // An odd width is made one column wider, that column left out.
        const int made = size.width() + size.width() % 2;
        const std::string scale = "scale=" + std::to_string(made) + ":" +
                                  std::to_string(size.height()) + ":flags=" + filter;
        const std::string crop = made == size.width()
                                     ? std::string()
                                     : ",crop=" + std::to_string(size.width()) + ":" +
                                           std::to_string(size.height()) + ":0:0";
        const QByteArray want = FfmpegBgr(clip, scale + crop + ",format=bgr24");
        const QByteArray other =
            FfmpegBgr(clip, scale + ":in_color_matrix=bt601" + crop + ",format=bgr24");
        Run run = Decode(clip.string());
        ASSERT_EQ(run.frames.size(), 6u);
        const auto full_before = vdl::engine::streams::FullConversions();
        const auto allocations_before = vdl::engine::streams::PicturePool::AllAllocations();
        const QImage first = run.frames[0].Shown(size);
        for (std::size_t i = 0; i < run.frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            const QImage shown = run.frames[i].Shown(size);
            ASSERT_EQ(shown.size(), size);
            ASSERT_EQ(shown.format(), QImage::Format_RGB32);
            EXPECT_EQ(run.frames[i].Shown(size).cacheKey(), shown.cacheKey());
            const QImage bgr = shown.convertToFormat(QImage::Format_BGR888);
            EXPECT_LE(MaxDifference(bgr, want, static_cast<int>(i)), 2);
            EXPECT_GT(MaxDifference(bgr, other, static_cast<int>(i)), 2);
            // Every frame but the held first one lets its picture go before the next.
            if (i > 0) run.frames[i] = DecodedFrame();
        }
        // The first frame's picture, held all along, was never reused for a later frame.
        EXPECT_LE(MaxDifference(first.convertToFormat(QImage::Format_BGR888), want, 0), 2);
        EXPECT_LE(vdl::engine::streams::PicturePool::AllAllocations() - allocations_before, 2u);
        EXPECT_EQ(vdl::engine::streams::FullConversions(), full_before);
    }
}

// Each entry of a case is one connection: a stream that never opens, one that is not video,
// or one whose pictures decode. Only the first failure of each run is logged.
TEST_F(StreamDecoderTest, FailuresReachTheErrorLogOncePerRun) {
    const fs::path good = MakeClip("good", 160, 120, "yuv420p", {}, 2);
    const fs::path junk = Temp() / "junk.h264";
    {
        std::ofstream out(junk, std::ios::binary);
        for (int i = 0; i < 5000; ++i) out.put(static_cast<char>((i * 7919) % 251));
    }
    const std::string missing = (Temp() / "missing.h264").string();
    struct Case {
        const char* what;
        std::vector<std::string> connections;
        int lines;
    };
    const Case cases[] = {
        {"pictures throughout", {good.string(), good.string()}, 0},
        {"never opens, three tries", {missing, missing, missing}, 1},
        {"fails, pictures, fails again", {missing, good.string(), missing}, 2},
        {"not video, then never opens", {junk.string(), missing}, 1},
        {"pictures between two runs", {junk.string(), missing, good.string(), junk.string()}, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path log_file = Temp() / ("virheet" + std::to_string(++n) + ".log");
        vdl::engine::terrorlog log;
        log.SetFileName(log_file.string());
        log.Enabled = 1;
        vdl::engine::StreamErrorLog errors;
        std::vector<std::string> first_texts;
        for (const std::string& url : c.connections) {
            const Run run = Decode(url);
            for (const std::string& text : run.errors) {
                if (errors.Failed(log, {2026, 1, 2, 3, 4, 5, 0}, "Piha", text,
                                  "rtsp://host/x")) {
                    first_texts.push_back(text);
                }
            }
            if (!run.frames.empty()) errors.Succeeded();
        }
        std::ifstream in(log_file, std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        // Three lines an entry: the camera and the text, the address, a blank line.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 * c.lines) << text;
        ASSERT_EQ(first_texts.size(), static_cast<std::size_t>(c.lines));
        for (const std::string& t : first_texts) {
            EXPECT_NE(text.find("Piha > Virhe kuvaa haettaessa:" + t), std::string::npos) << text;
        }
    }
}

// A camera's bytes held back in the middle of an access unit, then the connection stopped (on
// a busy machine the stop often finds the reader there): the packets handed on are the whole
// access units before it, each as ffmpeg splits the clip, and no part of the unfinished one.
TEST_F(StreamDecoderTest, AStopInsideAnAccessUnitHandsOnNoPartOfIt) {
    const UnitClip clip = MakeUnitClip("cut", 100);
    ASSERT_EQ(clip.units.size(), 100u);
    const std::string& bytes = clip.bytes;
    // The units before kWhole end where the next one starts; that one arrives only in half.
    constexpr std::size_t kWhole = 80;
    const std::size_t offered = clip.Bytes(kWhole, true);
    ASSERT_LT(offered, bytes.size());

    StreamDecoder decoder;
    std::size_t at = 0;
    StreamDecoder::Input input;
    input.decode = false;
    input.read = [&](std::span<std::uint8_t> out) -> int {
        if (at < offered) {
            const std::size_t n = std::min(out.size(), offered - at);
            std::copy_n(bytes.data() + at, n, out.data());
            at += n;
            return static_cast<int>(n);
        }
        while (!decoder.Stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return -1;
    };
    std::mutex mu;
    std::vector<std::string> seen;
    decoder.Start(std::move(input), {},
                  [&](std::span<const std::uint8_t> data, bool, const auto&) {
                      std::lock_guard lock(mu);
                      seen.push_back(Seen(data));
                  });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (decoder.Packets() < kWhole && !decoder.Ended() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(decoder.Packets(), kWhole) << decoder.Error();
    decoder.Stop();
    std::lock_guard lock(mu);
    ASSERT_EQ(seen.size(), kWhole);
    for (std::size_t i = 0; i < kWhole; ++i) EXPECT_EQ(seen[i], clip.Unit(i)) << "unit " << i;
}

// How the input ends decides the fate of the unit read last, which the demuxer gives out
// whole or not: at a clean end (the read function's 0) it is the input's last whole unit and
// is handed on; when the input broke off, the part it has of the unit still arriving is not
// handed on, nor decoded, and neither is a unit that happened to be whole, since nothing tells.
TEST_F(StreamDecoderTest, TheUnitReadLastIsHandedOnOnlyWhenTheInputEndsCleanly) {
    constexpr std::size_t kFrames = 30;
    const UnitClip clip = MakeUnitClip("ends", kFrames);
    ASSERT_EQ(clip.units.size(), kFrames);
    struct Case {
        const char* what;
        std::size_t whole;     // units offered whole
        bool half_of_next;     // and the first half of the next one
        int end;               // what the read function answers then
        std::size_t handed_on;
    };
    const Case cases[] = {
        {"clean end after the last unit", kFrames, false, 0, kFrames},
        {"broken off inside a unit", 20, true, StreamDecoder::kBrokenOff, 20},
        {"broken off after a whole unit", 20, false, StreamDecoder::kBrokenOff, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t offered = clip.Bytes(c.whole, c.half_of_next);
        ASSERT_LE(offered, clip.bytes.size());

        std::size_t at = 0;
        StreamDecoder::Input input;
        input.read = [&](std::span<std::uint8_t> out) -> int {
            if (at == offered) return c.end;
            const std::size_t n = std::min(out.size(), offered - at);
            std::copy_n(clip.bytes.data() + at, n, out.data());
            at += n;
            return static_cast<int>(n);
        };
        std::mutex mu;
        std::vector<std::string> seen;
        std::size_t frames = 0;
        StreamDecoder decoder;
        decoder.Start(
            std::move(input),
            [&](const DecodedFrame&) {
                std::lock_guard lock(mu);
                ++frames;
            },
            [&](std::span<const std::uint8_t> data, bool, const auto&) {
                std::lock_guard lock(mu);
                seen.push_back(Seen(data));
            });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!decoder.Ended() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(decoder.Ended());
        EXPECT_EQ(decoder.Error(), "");
        decoder.Stop();
        std::lock_guard lock(mu);
        ASSERT_EQ(seen.size(), c.handed_on);
        for (std::size_t i = 0; i < c.handed_on; ++i)
            EXPECT_EQ(seen[i], clip.Unit(i)) << "unit " << i;
        EXPECT_EQ(frames, c.handed_on);
    }
}

}  // namespace
