// Cameras whose pictures are tiny (1x1 to 8x8 and odd sizes such as 5x3 and 17x9), their size
// changing every second, on every road that decodes: the stream getters (types 21 to 27, each
// served by the peer it reads), the Vivotek control (type 6, an RTSP server) and capture
// devices (type 9, libavdevice's lavfi source in place of a device). All run at once beside a
// good camera; every picture a view, the comparison and the recording take is made of each
// frame; the station lives, the tiny sizes arrive, and the good camera records on.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/capture/capturedevices.h"
#include "engine/tests/streamspeers.h"
#include "engine/tests/streamthreadkit.h"
#include "testing/fakeserver.h"

namespace vdl::engine::testkit {
namespace {

namespace fs = std::filesystem;

// One second of each size, each size followed by one of another count of 16x16 blocks (a
// decoder takes a new size only then), 4:2:0 where the size allows it and 4:4:4 for odd ones.
struct Segment {
    const char* size;
    const char* pix_fmt;
};
constexpr Segment kH264Segments[] = {
    {"2x2", "yuv420p"},  {"18x10", "yuv420p"}, {"4x4", "yuv420p"}, {"34x4", "yuv420p"},
    {"8x8", "yuv420p"},  {"18x10", "yuv420p"}, {"1x1", "yuv444p"}, {"33x17", "yuv444p"},
    {"3x3", "yuv444p"},  {"17x9", "yuv444p"},  {"5x3", "yuv444p"}, {"34x4", "yuv420p"},
};
constexpr Segment kMpeg4Segments[] = {
    {"1x1", "yuv420p"}, {"2x2", "yuv420p"}, {"3x3", "yuv420p"}, {"4x4", "yuv420p"},
    {"8x8", "yuv420p"}, {"5x3", "yuv420p"}, {"17x9", "yuv420p"}, {"2x2", "yuv420p"},
};
const std::set<std::string> kTinySizes = {"1x1", "2x2", "3x3", "4x4", "8x8", "5x3", "17x9"};

std::string SizeText(QSize s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

// The segments one after another in one elementary stream.
bool MakeClip(const fs::path& out, const std::vector<Segment>& segments,
              const std::vector<std::string>& codec) {
    std::string all;
    for (const Segment& s : segments) {
        std::string wh = s.size;
        wh[wh.find('x')] = ':';
        std::vector<std::string> args{"-hide_banner", "-loglevel", "error",  "-f", "lavfi",
                                      "-i", "testsrc2=size=64x64:rate=15,scale=" + wh, "-frames:v",
                                      "15", "-pix_fmt", s.pix_fmt, "-g", "15"};
        args.insert(args.end(), codec.begin(), codec.end());
        args.emplace_back("-");
        PeerProcess ffmpeg("ffmpeg", args, {.output = PeerProcess::Output::kCapture});
        const std::string bytes = ffmpeg.ReadAll();
        if (bytes.empty()) return false;
        all += bytes;
    }
    std::ofstream(out, std::ios::binary) << all;
    return fs::file_size(out) == all.size();
}

bool Remux(const fs::path& in, const fs::path& out) {
    // A raw stream has no times: each packet is given its frame's, 15 a second.
    PeerProcess ffmpeg("ffmpeg",
                       {"-hide_banner", "-loglevel", "error", "-framerate", "15", "-f", "h264",
                        "-i", in.string(), "-c", "copy", "-bsf:v",
                        "setts=ts=N*1000/15:time_base=1/1000", out.string()},
                       {.output = PeerProcess::Output::kCapture});
    ffmpeg.ReadAll();
    return ffmpeg.WaitFinished(std::chrono::seconds(30)) && ffmpeg.ExitedNormally() &&
           ffmpeg.ExitCode() == 0 && fs::exists(out);
}

// ffmpeg serving the elementary stream at its own pace, over and over, to one client.
std::unique_ptr<PeerProcess> FfmpegHttp(int port, const fs::path& clip, const char* demuxer) {
    return std::make_unique<PeerProcess>(
        "ffmpeg",
        std::vector<std::string>{"-hide_banner", "-loglevel", "error", "-re", "-stream_loop", "-1",
                                 "-framerate", "15", "-f", demuxer, "-i", clip.string(), "-c",
                                 "copy", "-f", demuxer, "-listen", "1",
                                 "http://127.0.0.1:" + std::to_string(port) + "/stream"});
}

// The Sanyo camera's "HNCV" records around the stream, a second's worth at a time.
std::vector<std::string> HncvSeconds(const std::string& es, std::size_t seconds) {
    std::vector<std::string> out(seconds);
    const std::size_t per = (es.size() + seconds - 1) / seconds;
    for (std::size_t pos = 0; pos < es.size(); pos += 700) {
        const std::string payload = es.substr(pos, 700);
        std::string header(100, '\0');
        header.replace(0, 4, "HNCV");
        header[5] = 100;
        header[93] = static_cast<char>(payload.size() >> 16);
        header[94] = static_cast<char>(payload.size() >> 8);
        header[95] = static_cast<char>(payload.size());
        out[std::min(pos / per, seconds - 1)] += header + payload;
    }
    return out;
}

class TinyPicturesTest : public StreamThreadTest {
  protected:
    void SetUp() override {
        StreamThreadTest::SetUp();
        tstreamthread::WatchdogIntervalMs = 6000;
        base_ = Temp() / "cams";
        // The main window's kick resumes every camera's paced thread, these too.
        kick_others_.setInterval(1);
        QObject::connect(&kick_others_, &QTimer::timeout, [this] {
            for (auto& c : others_) c->ResumeSuspendedThreads();
        });
        kick_others_.start();
    }
    void TearDown() override {
        kick_others_.stop();
        for (auto& c : others_) c->Stop();
        others_.clear();
        StreamThreadTest::TearDown();
        capture::SetCaptureDeviceLister({});
    }

    // Another camera of the same host, with its own index and folder.
    twebcam& AddCamera(const std::string& name, const std::function<void(twebcamsettings&)>& set) {
        twebcamsettings rec = twebcamsettings::DefaultSettings(name);
        set(rec);
        const int index = static_cast<int>(others_.size()) + 1;
        others_.push_back(twebcam::CreateFromRecord(host, tstreamthread::Factory(), rec, index,
                                                    index, base_.string()));
        others_.back()->Start(0);
        return *others_.back();
    }

    std::vector<std::unique_ptr<twebcam>> others_;
    QTimer kick_others_;
    fs::path base_;
};

TEST_F(TinyPicturesTest, EveryDecodingRoadLivesThroughTinyPicturesBesideAGoodCamera) {
    const fs::path h264 = Temp() / "tiny.h264";
    const fs::path mkv = Temp() / "tiny.mkv";
    const fs::path m4v = Temp() / "tiny.m4v";
    ASSERT_TRUE(MakeClip(h264, {std::begin(kH264Segments), std::end(kH264Segments)},
                         {"-c:v", "libx264", "-f", "h264"}));
    ASSERT_TRUE(Remux(h264, mkv));
    ASSERT_TRUE(MakeClip(m4v, {std::begin(kMpeg4Segments), std::end(kMpeg4Segments)},
                         {"-c:v", "mpeg4", "-f", "m4v"}));

    // Every frame is made into what the views, the comparison and a recording take of it: the
    // quarter, pictures shown smaller, larger and at odd widths, and the full picture.
    std::map<int, std::set<std::string>> sizes;  // by camera index
    std::map<int, int> frames;
    host.on_frame = [&](const CameraFrame& frame) {
        ++frames[frame.index];
        if (!frame.decoded) return;
        const streams::DecodedFrame& d = frame.decoded->Frame();
        sizes[frame.index].insert(SizeText(d.Size()));
        EXPECT_EQ(d.Quarter().size(), streams::QuarterSize(d.Size()));
        for (const QSize shown : {QSize(1, 1), QSize(3, 2), QSize(7, 5), QSize(64, 48)}) {
            EXPECT_EQ(d.Shown(shown).size(), shown);
        }
        EXPECT_EQ(d.Full().size(), d.Size());
    };

    // The good camera: 320x240 from the RTSP server's own source.
    const int rtsp_good = FreeLocalPort();
    auto good_server = StartRtspServer(rtsp_good);
    ASSERT_NE(good_server, nullptr);
    StartCamera([&](twebcamsettings& r) {
        r.SetConnectionType(23);
        r.SetAddress("127.0.0.1:" + std::to_string(rtsp_good));
        r.SetStreamPath("test");
    });

    const int rtsp_tiny = FreeLocalPort();
    auto tiny_server = StartRtspClipServer(rtsp_tiny, mkv);
    ASSERT_NE(tiny_server, nullptr);
    const int http_22 = FreeLocalPort();
    const int http_24 = FreeLocalPort();
    const int http_26 = FreeLocalPort();
    auto server_22 = FfmpegHttp(http_22, h264, "h264");
    auto server_24 = FfmpegHttp(http_24, m4v, "m4v");
    auto server_26 = FfmpegHttp(http_26, h264, "h264");

    std::ifstream in(h264, std::ios::binary);
    const std::string es((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::string> seconds = HncvSeconds(es, std::size(kH264Segments));
    vdl::testing::FakeServer sanyo([&](vdl::testing::FakeConnection& conn) {
        const auto request = conn.ReadUntil("\r\n\r\n");
        if (!request) return;
        if (request->find("GET /index.html") == 0) {
            conn.Send("HTTP/1.0 200 OK\r\nSet-Cookie: id=42; path=/\r\n\r\n<html></html>");
            return;
        }
        conn.Send("HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n");
        for (int round = 0; round < 3; ++round) {
            for (const std::string& second : seconds) {
                if (!conn.Send(second, 1000) || !conn.Pause(std::chrono::milliseconds(1000))) {
                    return;
                }
            }
        }
    });

    // Capture devices of tiny sizes in the raw formats such devices give.
    capture::SetCaptureDeviceLister([] {
        std::vector<capture::CaptureDevice> devices;
        for (const char* graph : {"scale=1:1,format=rgb24", "scale=2:2,format=yuv420p",
                                  "scale=3:3,format=gray", "scale=4:4,format=nv12",
                                  "scale=8:8,format=yuyv422", "scale=5:3,format=bgr24",
                                  "scale=17:9,format=yuv444p"}) {
            capture::CaptureDevice d;
            d.description = graph;
            d.input_format = "lavfi";
            d.url = std::string("testsrc2=size=64x64:rate=15,") + graph + ",realtime";
            devices.push_back(d);
        }
        return devices;
    });

    const auto address = [](int port) { return "127.0.0.1:" + std::to_string(port); };
    std::map<int, std::string> roads;  // camera index to what it is
    const auto add = [&](const std::string& what,
                         const std::function<void(twebcamsettings&)>& set) {
        roads[static_cast<int>(others_.size()) + 1] = what;
        AddCamera("Pieni" + std::to_string(others_.size() + 1), set);
    };
    add("type 21", [&](twebcamsettings& r) {
        r.SetConnectionType(21);
        r.SetAddress(address(sanyo.Port()));
        r.SetStreamPath("/cgi-bin/h264.cgi");
        r.SetUseLogin(true);
        r.SetLoginUser("admin");
        r.SetLoginPassword("admin");
    });
    for (const auto& [type, port] :
         {std::pair{22, http_22}, std::pair{24, http_24}, std::pair{26, http_26}}) {
        add("type " + std::to_string(type), [&, type = type, port = port](twebcamsettings& r) {
            r.SetConnectionType(type);
            r.SetAddress(address(port));
            r.SetStreamPath("stream");
        });
    }
    for (const int type : {23, 25, 27}) {
        add("type " + std::to_string(type), [&, type](twebcamsettings& r) {
            r.SetConnectionType(type);
            r.SetAddress(address(rtsp_tiny));
            r.SetStreamPath("test");
        });
    }
    add("type 6", [&](twebcamsettings& r) {
        r.SetConnectionType(6);
        r.SetAddress("127.0.0.1");
        r.SetStreamPath("rtsp://" + address(rtsp_tiny) + "/test");
    });
    for (int device = 0; device < 7; ++device) {
        add("type 9 device " + std::to_string(device), [device](twebcamsettings& r) {
            r.SetConnectionType(9);
            r.SetVideoPort(device);
        });
    }

    // Each road shows tiny sizes: a stream two or more of them, a capture device its own.
    const auto tiny_seen = [&](int index) {
        int n = 0;
        for (const std::string& s : sizes[index]) n += kTinySizes.count(s) > 0 ? 1 : 0;
        return n;
    };
    const bool all_seen = WaitUntil(
        [&] {
            for (const auto& [index, what] : roads) {
                if (tiny_seen(index) < (what.rfind("type 9", 0) == 0 ? 1 : 3)) return false;
            }
            return true;
        },
        std::chrono::seconds(90));
    for (const auto& [index, what] : roads) {
        std::string seen;
        for (const std::string& s : sizes[index]) seen += s + " ";
        EXPECT_GE(tiny_seen(index), 1) << what << " saw " << seen << "in " << frames[index]
                                       << " frames";
    }
    EXPECT_TRUE(all_seen) << ErrorLogText();

    // The good camera records on while the tiny ones run.
    const int good_before = frames[0];
    ASSERT_TRUE(WaitUntil([&] { return frames[0] >= good_before + 15; }, std::chrono::seconds(30)));
    EXPECT_EQ(sizes[0], std::set<std::string>{"320x240"});
    for (auto& c : others_) c->Stop();
    camera->Stop();
    camera->EncodedWriter().Close();
    const FmpgFiles files = ReadFmpgFolder(camera->RecordFolder());
    EXPECT_TRUE(files.whole);
    EXPECT_GE(files.records.size(), static_cast<std::size_t>(good_before + 15));
}

}  // namespace
}  // namespace vdl::engine::testkit
