#pragma once
// RTSP cameras (types 23 and 25) in front of a real GStreamer RTSP server replaying a clip,
// behind a proxy (peers/rtsp_cutter.py) that closes the interleaved RTSP connection, or holds
// it silent, inside one unit's RTP packets, and may go on after the silence; and the reading of
// what the camera recorded against what the server sent.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/streams/trtspgetter.h"
#include "engine/tests/streamspeers.h"
#include "engine/tests/streamthreadkit.h"

namespace vdl::engine::testkit {

// One break-off as the proxy tells it.
struct BreakOff {
    int session = -1;
    int unit = -1;
    int key = -1;
    int sent = 0;
    int packets = 0;
};

inline std::vector<BreakOff> BreakOffs(const std::string& printed) {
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
    std::string x264;  // x264's own options over the ultrafast preset (cabac=1), or none
};

class RtspCutterTest : public StreamThreadTest {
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
        std::vector<std::string> args{"-y",        "-v",        "error",
                                      "-f",        "lavfi",     "-i",
                                      clip.source, "-frames:v", std::to_string(clip.frames),
                                      "-c:v",      "libx264",   "-preset",
                                      "ultrafast", "-g",        std::to_string(clip.gop),
                                      "-bf",       "0",         "-pix_fmt",
                                      "yuv420p"};
        if (!clip.x264.empty()) args.insert(args.end(), {"-x264-params", clip.x264});
        args.push_back(clip_.string());
        PeerProcess("ffmpeg", args, {.output = PeerProcess::Output::kCapture}).ReadAll();
        // A port found free may be taken before the server listens on it (the tests beside
        // this one connect and listen too): then the server cannot start, and another is tried.
        for (int attempt = 0; attempt < 3 && server_ == nullptr; ++attempt) {
            server_port_ = FreeLocalPort();
            server_ = StartRtspClipServer(server_port_, clip_);
        }
        ASSERT_NE(server_, nullptr);
    }

    void TearDown() override {
        StreamThreadTest::TearDown();
        trtspgetter::ReadTimeoutMs = saved_read_timeout_;
    }

    // The proxy in front of the server, one plan word a session (see rtsp_cutter.py).
    void StartCutter(const std::vector<std::string>& sessions, int type = 23) {
        // The proxy listens on a port of the system's choosing and says which.
        std::vector<std::string> args{SourceDir() + "/engine/tests/peers/rtsp_cutter.py", "0",
                                      std::to_string(server_port_)};
        args.insert(args.end(), sessions.begin(), sessions.end());
        cutter_ = std::make_unique<PeerProcess>(
            "/usr/bin/python3", args,
            PeerProcess::Options{.output = PeerProcess::Output::kCapture});
        ASSERT_TRUE(cutter_->WaitForOutput("\n", std::chrono::seconds(30)));
        ASSERT_EQ(std::sscanf(cutter_->Printed().c_str(), "ready %d", &cutter_port_), 1)
            << cutter_->Printed();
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
    // The proxy's silence number `silence` (the first is 1) in session `session` has ended.
    bool CutterResumed(int session, int silence = 1) {
        return cutter_->WaitForOutput("resumed session " + std::to_string(session) + " silence " +
                                          std::to_string(silence) + "\n",
                                      std::chrono::milliseconds(1));
    }
    std::size_t RecordsSoFar() {
        if (!std::filesystem::exists(camera->RecordFolder())) return 0;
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

    // The units from the first up to `end`, but `missing`.
    static std::vector<std::size_t> UnitsUpTo(std::size_t end, std::size_t missing = SIZE_MAX) {
        std::vector<std::size_t> units;
        for (std::size_t u = 0; u < end; ++u) {
            if (u != missing) units.push_back(u);
        }
        return units;
    }

    // ffmpeg reads the hour files (in order, as one) as H.264 and finds nothing wrong.
    void ExpectFfmpegDecodesTheHourFiles() {
        std::vector<std::filesystem::path> files;
        for (const auto& e :
             std::filesystem::recursive_directory_iterator(camera->RecordFolder())) {
            if (e.path().extension() == ".fmpg") files.push_back(e.path());
        }
        ASSERT_FALSE(files.empty());
        std::sort(files.begin(), files.end());
        const std::filesystem::path all = Temp() / "hours.fmpg";
        {
            std::ofstream out(all, std::ios::binary);
            for (const auto& f : files) out << std::ifstream(f, std::ios::binary).rdbuf();
        }
        PeerProcess ffmpeg("ffmpeg", {"-v", "error", "-i", all.string(), "-f", "null", "-"},
                           {.output = PeerProcess::Output::kMerged});
        EXPECT_EQ(ffmpeg.ReadAll(), "");
    }

    std::filesystem::path clip_;
    std::future<std::vector<FfmpegPacket>> sent_;
    int saved_read_timeout_ = 0;
    int server_port_ = 0;
    int cutter_port_ = 0;
    std::unique_ptr<PeerProcess> server_;
    std::unique_ptr<PeerProcess> cutter_;
};

}  // namespace vdl::engine::testkit
