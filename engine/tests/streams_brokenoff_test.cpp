// RTSP cameras (types 23 and 25) that break off or stall inside an access unit: a real
// GStreamer RTSP server replaying a clip, behind a proxy (peers/rtsp_cutter.py) that closes the
// interleaved RTSP connection, or holds it silent, after half of one unit's RTP packets, and
// may go on after the silence. Whatever the demuxer held of that unit is no frame: the hour
// file holds only units the camera sent whole, each byte for byte as ffmpeg gets it from the
// server, and ffmpeg decodes the file without an error.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/streams/trtspgetter.h"
#include "engine/tests/streamspeers.h"
#include "engine/tests/streamthreadkit.h"

namespace vdl::engine::testkit {
namespace {

namespace fs = std::filesystem;

// One break-off as the proxy tells it.
struct BreakOff {
    int session = -1;
    int unit = -1;
    int key = -1;
    int sent = 0;
    int packets = 0;
};

std::vector<BreakOff> BreakOffs(const std::string& printed) {
    std::vector<BreakOff> out;
    std::size_t at = 0;
    while ((at = printed.find("broke off", at)) != std::string::npos) {
        BreakOff b;
        std::sscanf(printed.c_str() + at, "broke off session %d unit %d key %d sent %d of %d",
                    &b.session, &b.unit, &b.key, &b.sent, &b.packets);
        out.push_back(b);
        ++at;
    }
    return out;
}

// The clip the server replays.
struct Clip {
    std::string source;  // lavfi
    int frames = 0;
    int gop = 0;
};

class StreamsBrokenOffTest : public StreamThreadTest {
  protected:
    // 640x360 at 15 frames a second, a key frame every 15: key frames of about 20 kB and P
    // frames of about 9 kB, each several RTP packets.
    virtual Clip TheClip() const { return {"testsrc2=size=640x360:rate=15", 150, 15}; }
    virtual std::size_t UnitsSent() const { return 120; }

    void SetUp() override {
        StreamThreadTest::SetUp();
        saved_read_timeout_ = trtspgetter::ReadTimeoutMs.load();
        const Clip clip = TheClip();
        clip_ = Temp() / "clip.mkv";
        PeerProcess("ffmpeg", {"-y",        "-v",          "error",
                               "-f",        "lavfi",       "-i",
                               clip.source, "-frames:v",   std::to_string(clip.frames),
                               "-c:v",      "libx264",     "-preset",
                               "ultrafast", "-g",          std::to_string(clip.gop),
                               "-bf",       "0",           "-pix_fmt",
                               "yuv420p",   clip_.string()},
                    {.output = PeerProcess::Output::kCapture})
            .ReadAll();
        server_port_ = FreeLocalPort();
        server_ = StartRtspClipServer(server_port_, clip_);
        ASSERT_NE(server_, nullptr);
    }

    void TearDown() override {
        StreamThreadTest::TearDown();
        trtspgetter::ReadTimeoutMs = saved_read_timeout_;
    }

    // The proxy in front of the server, one plan word a session (see rtsp_cutter.py).
    void StartCutter(const std::vector<std::string>& sessions, int type = 23) {
        cutter_port_ = FreeLocalPort();
        std::vector<std::string> args{SourceDir() + "/engine/tests/peers/rtsp_cutter.py",
                                      std::to_string(cutter_port_), std::to_string(server_port_)};
        args.insert(args.end(), sessions.begin(), sessions.end());
        cutter_ = std::make_unique<PeerProcess>(
            "/usr/bin/python3", args,
            PeerProcess::Options{.output = PeerProcess::Output::kCapture});
        ASSERT_TRUE(cutter_->WaitForOutput("ready", std::chrono::seconds(30)));
        // What the server sends a client, taken while the camera runs (it comes in real time).
        sent_ = std::async(std::launch::async, [port = server_port_, count = UnitsSent()] {
            return FfmpegPackets("rtsp://127.0.0.1:" + std::to_string(port) + "/test", count,
                                 {"-rtsp_transport", "tcp"});
        });
        StartCamera([&](twebcamsettings& r) {
            r.SetConnectionType(type);
            r.SetAddress("127.0.0.1:" + std::to_string(cutter_port_));
            r.SetStreamPath("test");
        });
    }
    // The proxy has broken off its session number `session` (the first is 0).
    bool CutterBrokeOff(int session) {
        return cutter_->WaitForOutput("broke off session " + std::to_string(session) + " ",
                                      std::chrono::milliseconds(1));
    }
    std::vector<BreakOff> CutterBreakOffs() const { return BreakOffs(cutter_->Printed()); }
    // The proxy's silence in session `session` has ended.
    bool CutterResumed(int session) {
        return cutter_->WaitForOutput("resumed session " + std::to_string(session) + "\n",
                                      std::chrono::milliseconds(1));
    }
    std::size_t RecordsSoFar() {
        if (!fs::exists(camera->RecordFolder())) return 0;
        return ReadFmpgFolder(camera->RecordFolder()).records.size();
    }

    // Stops the camera: its hour files, whole, and every unit the server sent.
    std::pair<FmpgFiles, std::vector<FfmpegPacket>> StopAndRead() {
        camera->Stop();
        camera->EncodedWriter().Close();
        FmpgFiles files = ReadFmpgFolder(camera->RecordFolder());
        EXPECT_TRUE(files.whole);
        std::vector<FfmpegPacket> sent = sent_.get();
        EXPECT_EQ(sent.size(), UnitsSent());
        return {std::move(files), std::move(sent)};
    }

    // Stops the camera; the records of its sessions, each cut where a new one begins with the
    // first unit the server sends. Every record must be the unit of its place in the session.
    std::vector<std::size_t> StopAndMatchSessions() {
        const auto read = StopAndRead();
        const FmpgFiles& files = read.first;
        const std::vector<FfmpegPacket>& sent = read.second;
        const auto same = [&](const vdl::rec::FmpgRecord& r, std::size_t unit) {
            return unit < sent.size() && r.packet.size() == sent[unit].size &&
                   Md5(r.packet.data(), r.packet.size()) == sent[unit].md5;
        };
        std::vector<std::size_t> sessions;
        for (std::size_t i = 0; i < files.records.size(); ++i) {
            const auto& r = files.records[i];
            if (!sessions.empty() && same(r, sessions.back())) {
                ++sessions.back();
            } else if (same(r, 0)) {
                EXPECT_TRUE(r.key) << "record " << i;
                sessions.push_back(1);
            } else {
                ADD_FAILURE() << "record " << i << " (" << r.packet.size()
                              << " bytes) is no unit the camera sent whole; session "
                              << sessions.size() << " had "
                              << (sessions.empty() ? 0 : sessions.back()) << " units";
            }
        }
        ExpectFfmpegDecodesTheHourFiles();
        return sessions;
    }

    // Stops the camera; for each record of one session, the unit the server sent that it is,
    // in the order sent (a record that is none of them, or out of order, fails).
    std::vector<std::size_t> StopAndFindUnits() {
        const auto read = StopAndRead();
        const FmpgFiles& files = read.first;
        const std::vector<FfmpegPacket>& sent = read.second;
        std::vector<std::size_t> units;
        std::size_t from = 0;
        for (std::size_t i = 0; i < files.records.size(); ++i) {
            const auto& r = files.records[i];
            const std::string md5 = Md5(r.packet.data(), r.packet.size());
            std::size_t unit = from;
            while (unit < sent.size() &&
                   (sent[unit].size != r.packet.size() || sent[unit].md5 != md5)) {
                ++unit;
            }
            if (unit == sent.size()) {
                ADD_FAILURE() << "record " << i << " (" << r.packet.size()
                              << " bytes) is no unit the camera sent whole after unit " << from;
                continue;
            }
            if (units.empty()) {
                EXPECT_TRUE(r.key) << "record " << i;
            }
            units.push_back(unit);
            from = unit + 1;
        }
        ExpectFfmpegDecodesTheHourFiles();
        return units;
    }

    // ffmpeg reads the hour files (in order, as one) as H.264 and finds nothing wrong.
    void ExpectFfmpegDecodesTheHourFiles() {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(camera->RecordFolder())) {
            if (e.path().extension() == ".fmpg") files.push_back(e.path());
        }
        ASSERT_FALSE(files.empty());
        std::sort(files.begin(), files.end());
        const fs::path all = Temp() / "hours.fmpg";
        {
            std::ofstream out(all, std::ios::binary);
            for (const auto& f : files) out << std::ifstream(f, std::ios::binary).rdbuf();
        }
        PeerProcess ffmpeg("ffmpeg", {"-v", "error", "-i", all.string(), "-f", "null", "-"},
                           {.output = PeerProcess::Output::kMerged});
        EXPECT_EQ(ffmpeg.ReadAll(), "");
    }

    fs::path clip_;
    std::future<std::vector<FfmpegPacket>> sent_;
    int saved_read_timeout_ = 0;
    int server_port_ = 0;
    int cutter_port_ = 0;
    std::unique_ptr<PeerProcess> server_;
    std::unique_ptr<PeerProcess> cutter_;
};

// Closed inside the second key frame, then inside a P frame, then a whole session until the
// camera is stopped: each broken session keeps every unit before the one cut short.
TEST_F(StreamsBrokenOffTest, ACameraClosedInsideAKeyFrameOrAPFrameLeavesNoPartOfIt) {
    // Opening an RTSP session takes a while under the sanitizers.
    tstreamthread::WatchdogIntervalMs = 4000;
    ASSERT_NO_FATAL_FAILURE(StartCutter({"cutkey:1", "cut:20", "whole"}));
    ASSERT_TRUE(WaitUntil([&] { return CutterBrokeOff(1) && RecordsSoFar() >= 60; },
                          std::chrono::seconds(90)));
    const auto cuts = CutterBreakOffs();
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0].key, 1);
    EXPECT_EQ(cuts[1].key, 0);
    for (const BreakOff& b : cuts) {
        EXPECT_GE(b.sent, 1) << b.session;
        EXPECT_LT(b.sent, b.packets) << b.session;
    }
    const auto sessions = StopAndMatchSessions();
    ASSERT_EQ(sessions.size(), 3u);
    EXPECT_EQ(sessions[0], static_cast<std::size_t>(cuts[0].unit));
    EXPECT_EQ(sessions[1], static_cast<std::size_t>(cuts[1].unit));
    EXPECT_GE(sessions[2], 10u);
}

// Silent inside a P frame with the connection held: the read gives up after its time-out
// (shortened here; the watchdog waits longer) and the unit it held is dropped.
TEST_F(StreamsBrokenOffTest, ACameraStalledInsideAUnitLeavesNoPartOfItAtTheReadTimeOut) {
    trtspgetter::ReadTimeoutMs = 1500;
    tstreamthread::WatchdogIntervalMs = 30000;
    ASSERT_NO_FATAL_FAILURE(StartCutter({"stall:8"}));
    ASSERT_TRUE(WaitUntil([&] { return CutterBrokeOff(0); }, std::chrono::seconds(60)));
    // The decoder's read time-out is the one failure of the run in the error log.
    ASSERT_TRUE(WaitUntil([&] { return ErrorLogText().find("read: ") != std::string::npos; },
                          std::chrono::seconds(25)))
        << ErrorLogText();
    ASSERT_EQ(CutterBreakOffs().size(), 1u);
    const BreakOff stall = CutterBreakOffs()[0];
    EXPECT_GE(stall.sent, 1);
    EXPECT_LT(stall.sent, stall.packets);
    const auto sessions = StopAndMatchSessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0], static_cast<std::size_t>(stall.unit));
}

// The camera of the report: 640x480 at 10 frames a second, a key frame every 20, silent for
// 15 s inside a P frame (or after a key frame) with its connection held open. The read time-out
// (10 s) passes inside the silence; the watchdog (25 s) does not.
// Each case runs on a type-23 and a type-25 camera.
class StreamsStalledTest : public StreamsBrokenOffTest, public ::testing::WithParamInterface<int> {
  protected:
    int Type() const { return GetParam(); }
    Clip TheClip() const override { return {"testsrc2=size=640x480:rate=10", 600, 20}; }
    std::size_t UnitsSent() const override { return 300; }

    void SetUp() override {
        StreamsBrokenOffTest::SetUp();
        tstreamthread::WatchdogIntervalMs = 25000;
    }

    // The one break-off of the session, inside a P frame, after its first half.
    BreakOff TheStall() {
        const auto cuts = CutterBreakOffs();
        EXPECT_EQ(cuts.size(), 1u);
        if (cuts.empty()) return {};
        EXPECT_EQ(cuts[0].key, 0);
        EXPECT_GE(cuts[0].sent, 1);
        EXPECT_LT(cuts[0].sent, cuts[0].packets);
        return cuts[0];
    }
    // The units from the first up to `end`, but `missing`.
    static std::vector<std::size_t> UnitsUpTo(std::size_t end, std::size_t missing = SIZE_MAX) {
        std::vector<std::size_t> units;
        for (std::size_t u = 0; u < end; ++u) {
            if (u != missing) units.push_back(u);
        }
        return units;
    }
};

// The rest of the unit comes after the silence: the unit is recorded whole, once, and nothing
// is lost.
TEST_P(StreamsStalledTest, TheRestOfTheUnitComesAfterTheSilence) {
    ASSERT_NO_FATAL_FAILURE(StartCutter({"pause:8:15:rest"}, Type()));
    ASSERT_TRUE(WaitUntil([&] { return CutterResumed(0) && RecordsSoFar() >= 60; },
                          std::chrono::seconds(90)));
    const BreakOff stall = TheStall();
    const auto units = StopAndFindUnits();
    ASSERT_GE(units.size(), 60u);
    EXPECT_EQ(units, UnitsUpTo(units.size()));
    EXPECT_GT(units.size(), static_cast<std::size_t>(stall.unit));
}

// The camera goes on with the next unit after the silence: the one it left unfinished is not
// recorded; every other one is.
TEST_P(StreamsStalledTest, TheNextUnitComesAfterTheSilence) {
    ASSERT_NO_FATAL_FAILURE(StartCutter({"pause:8:15:next"}, Type()));
    ASSERT_TRUE(WaitUntil([&] { return CutterResumed(0) && RecordsSoFar() >= 60; },
                          std::chrono::seconds(90)));
    const BreakOff stall = TheStall();
    const auto units = StopAndFindUnits();
    ASSERT_GE(units.size(), 60u);
    EXPECT_EQ(units, UnitsUpTo(units.size() + 1, static_cast<std::size_t>(stall.unit)));
}

// The camera is stopped 12 s into the silence: the recording ends with the unit before.
TEST_P(StreamsStalledTest, TheCameraIsStoppedDuringTheSilence) {
    ASSERT_NO_FATAL_FAILURE(StartCutter({"stall:8"}, Type()));
    ASSERT_TRUE(WaitUntil([&] { return CutterBrokeOff(0); }, std::chrono::seconds(60)));
    std::this_thread::sleep_for(std::chrono::seconds(12));
    const BreakOff stall = TheStall();
    EXPECT_EQ(StopAndFindUnits(), UnitsUpTo(static_cast<std::size_t>(stall.unit)));
}

// A key frame that came whole before the silence is recorded, and so is what follows.
TEST_P(StreamsStalledTest, AKeyFrameBeforeTheSilenceIsKept) {
    ASSERT_NO_FATAL_FAILURE(StartCutter({"quietkey:1:15"}, Type()));
    ASSERT_TRUE(WaitUntil([&] { return CutterResumed(0) && RecordsSoFar() >= 60; },
                          std::chrono::seconds(90)));
    EXPECT_TRUE(CutterBreakOffs().empty());
    const auto units = StopAndFindUnits();
    ASSERT_GE(units.size(), 60u);
    EXPECT_EQ(units, UnitsUpTo(units.size()));
}

INSTANTIATE_TEST_SUITE_P(Camera, StreamsStalledTest, ::testing::Values(23, 25),
                         [](const ::testing::TestParamInfo<int>& type) {
                             return "Type" + std::to_string(type.param);
                         });

}  // namespace
}  // namespace vdl::engine::testkit
