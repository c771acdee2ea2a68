#include "engine/camera/tstreamthread.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>

#include "engine/tests/streamthreadkit.h"
#include "platform/jpeg.h"
#include "testing/fakecamera.h"
#include "testing/fakeserver.h"
#include "testing/localpeers.h"

namespace vdl::engine {
namespace {

using namespace std::chrono_literals;
using testkit::Bytes;
using testkit::ToBytes;
using vdl::testing::FakeConnection;
using vdl::testing::FakeServer;
using vdl::testing::MjpegStream;
using vdl::testing::PushOptions;

void PushCamera(twebcamsettings& rec, int port, int type = 0) {
    rec.SetAddress("127.0.0.1:" + std::to_string(port));
    rec.SetStreamPath("video.mjpg");
    rec.SetConnectionType(type);
}

bool IsWholeJpeg(const Bytes& b) {
    return b.size() > 4 && b[0] == 0xFF && b[1] == 0xD8 && b[b.size() - 2] == 0xFF &&
           b.back() == 0xD9;
}

class TstreamthreadTest : public testkit::StreamThreadTest {
  protected:
    // ffmpeg serves one client only (-listen 1): a watchdog that gave up before a loaded
    // machine's ffmpeg sent its first picture would close that client and leave no server.
    void UsePatientWatchdog() { tstreamthread::WatchdogIntervalMs = 15000; }
};

// ---- Real peer --------------------------------------------------------------------------

// The frames of a real motion-JPEG server reach the host whole, are recorded exactly as they
// were received, and lastpic.jpg follows them.
TEST_F(TstreamthreadTest, FfmpegStreamIsDeliveredRecordedAndKeptAsLastPicture) {
    UsePatientWatchdog();
    const int port = vdl::testing::FreeLocalPort();
    vdl::testing::FfmpegMjpegServer ffmpeg(port, {.size = "640x480", .rate = 10, .restart = false});
    StartCamera([port](twebcamsettings& r) { PushCamera(r, port); });
    ASSERT_TRUE(WaitUntil([this] { return host.frames.size() >= 4; }, 20s));
    camera->Stop();

    for (const auto& f : host.frames) {
        ASSERT_TRUE(IsWholeJpeg(f));
        EXPECT_NO_THROW(vdl::platform::DecodeJpeg(f));
    }
    const auto recorded = RecordedBytes();
    ASSERT_EQ(recorded.size(), host.frames.size());
    EXPECT_EQ(recorded, host.frames);
    const Bytes last = FileBytes(LastPic());
    EXPECT_TRUE(std::find(host.frames.begin(), host.frames.end(), last) != host.frames.end());
}

// The server dies mid-stream: the next attempts find nobody (status 8), the thread keeps
// reconnecting after its pause, and once the server is back pictures flow again (status 9).
TEST_F(TstreamthreadTest, ReconnectsAfterTheServerIsKilledAndComesBack) {
    UsePatientWatchdog();
    const int port = vdl::testing::FreeLocalPort();
    auto ffmpeg = std::make_unique<vdl::testing::FfmpegMjpegServer>(
        port,
        vdl::testing::FfmpegMjpegServer::Options{.size = "640x480", .rate = 10, .restart = false});
    StartCamera([port](twebcamsettings& r) { PushCamera(r, port); });
    ASSERT_TRUE(WaitUntil([this] { return host.frames.size() >= 2; }, 20s));
    // (The first attempts may have come before ffmpeg listened.)
    host.statuses.clear();
    ffmpeg.reset();
    ASSERT_TRUE(WaitUntil([this] {
        return std::count(host.statuses.begin(), host.statuses.end(), kStatusConnectionLost) > 0;
    }));
    EXPECT_TRUE(camera->ConnectionLost.load());
    const std::size_t before = host.frames.size();
    host.statuses.clear();

    ffmpeg = std::make_unique<vdl::testing::FfmpegMjpegServer>(
        port,
        vdl::testing::FfmpegMjpegServer::Options{.size = "640x480", .rate = 10, .restart = false});
    ASSERT_TRUE(WaitUntil([&] { return host.frames.size() >= before + 2; }, 20s));
    EXPECT_EQ(host.statuses.front(), kStatusReceiving);
    EXPECT_FALSE(camera->ConnectionLost.load());
}

// ---- Frames, the watchdog and the error log -----------------------------------------------

// Two pictures per send, cut into odd pieces: every picture arrives once, byte for byte, in
// the host and in the recording, the last one when the camera ends the stream.
TEST_F(TstreamthreadTest, PushStreamPicturesAreRecordedByteForByte) {
    MjpegStream stream;
    for (int i = 0; i < 5; ++i) stream.pictures.push_back(vdl::testing::TestJpeg(i));
    PushOptions options;
    options.parts_per_send = 2;
    options.piece = 7;
    std::atomic<int> served{0};
    FakeServer server([&](FakeConnection& c) {
        // Only the first connection gets the pictures; later ones find a silent camera.
        if (served++ == 0) vdl::testing::MjpegPushScript(stream, options)(c);
    });
    StartCamera([&](twebcamsettings& r) { PushCamera(r, server.Port()); });
    ASSERT_TRUE(WaitUntil([this] { return host.frames.size() >= 5; }));
    camera->Stop();

    std::vector<Bytes> sent;
    for (const auto& p : stream.pictures) sent.push_back(ToBytes(p));
    EXPECT_EQ(host.frames, sent);
    EXPECT_EQ(RecordedBytes(), sent);
    EXPECT_EQ(FileBytes(LastPic()), sent.back());
}

// A camera that goes silent is given up after the watchdog's interval: status 8, a new
// connection, and no error-log line for the interruption.
TEST_F(TstreamthreadTest, SilentCameraTripsTheWatchdog) {
    MjpegStream stream;
    stream.pictures = {vdl::testing::TestJpeg(1)};
    PushOptions options;
    options.stall = true;
    FakeServer server(vdl::testing::MjpegPushScript(stream, options));
    StartCamera([&](twebcamsettings& r) { PushCamera(r, server.Port()); });
    ASSERT_TRUE(WaitUntil([&] { return server.ConnectionCount() >= 2; }));
    EXPECT_GE(std::count(host.statuses.begin(), host.statuses.end(), kStatusConnectionLost), 1);
    camera->Stop();
    EXPECT_EQ(ErrorLogText(), "");
}

// Nobody listens: the attempt fails, the camera is marked lost, and the log gets the entry.
TEST_F(TstreamthreadTest, FailedConnectionWritesTheThreeLineEntry) {
    const int port = vdl::testing::FreeLocalPort();
    StartCamera([port](twebcamsettings& r) { PushCamera(r, port); });
    ASSERT_TRUE(WaitUntil([this] { return !ErrorLogText().empty(); }));
    ASSERT_TRUE(WaitUntil([this] { return camera->ConnectionLost.load(); }));
    camera->Stop();
    const std::string log = ErrorLogText();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/video.mjpg";
    const auto first_end = log.find("\r\n");
    ASSERT_NE(first_end, std::string::npos);
    const std::string first = log.substr(0, first_end);
    // "HH:MM:SS - Piha > Virhe kuvaa haettaessa:<message>"
    ASSERT_GT(first.size(), 8u);
    EXPECT_EQ(first[2], ':');
    const std::string prefix = " - Piha > Virhe kuvaa haettaessa:";
    EXPECT_EQ(first.substr(8, prefix.size()), prefix);
    EXPECT_GT(first.size(), 8 + prefix.size());  // the client's message follows
    EXPECT_EQ(log.substr(first_end, 4 + 8 + url.size() + 5), "\r\nURL was " + url + "\r\n \r\n");
}

TEST(TstreamthreadErrorLines, AreTheThreeLinesOfAnEntry) {
    EXPECT_EQ(tstreamthread::ErrorLines("09:07:03", "Piha", "404 Not Found", "http://h/a.jpg"),
              (std::vector<std::string>{"09:07:03 - Piha > Virhe kuvaa haettaessa:404 Not Found",
                                        "URL was http://h/a.jpg", " "}));
}

// ---- Stopping ---------------------------------------------------------------------------

// Stop and start while the thread waits inside a silent request, and while it is parked
// after a frame: each stop returns, and the new thread picks up the stream again.
TEST_F(TstreamthreadTest, StopAndStartInsideARequestAndWhileParked) {
    tstreamthread::WatchdogIntervalMs = 60000;  // only the stop may end the request
    MjpegStream stream;
    for (int i = 0; i < 3; ++i) stream.pictures.push_back(vdl::testing::TestJpeg(i));
    PushOptions options;
    options.stall = true;
    FakeServer server(vdl::testing::MjpegPushScript(stream, options));

    StartCamera([&](twebcamsettings& r) { PushCamera(r, server.Port()); });
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Inside the request: every picture delivered, the camera silent.
        const std::size_t want = host.frames.size() + 2;
        ASSERT_TRUE(WaitUntil([&] { return host.frames.size() >= want; }));
        ServeFor(50ms);
        camera->Stop();
        EXPECT_EQ(camera->CurrentAcquisitionThread(), nullptr);
        camera->Start(0);
    }
    // Parked after the first frame: no kick resumes it.
    kicking = false;
    const std::size_t connections = server.ConnectionCount();
    ASSERT_TRUE(WaitUntil([&] {
        auto* t = camera->CurrentAcquisitionThread();
        return server.ConnectionCount() > connections || (t != nullptr && t->Suspended());
    }));
    ASSERT_TRUE(WaitUntil([&] {
        auto* t = camera->CurrentAcquisitionThread();
        return t != nullptr && t->Suspended();
    }));
    camera->Stop();
    kicking = true;
    camera->Start(0);
    const std::size_t want = host.frames.size() + 2;
    ASSERT_TRUE(WaitUntil([&] { return host.frames.size() >= want; }));
}

// A stop from another thread while the request runs is safe: the thread ends its own
// request; destroying the camera joins it.
TEST_F(TstreamthreadTest, RequestStopFromAnotherThreadEndsTheRequest) {
    tstreamthread::WatchdogIntervalMs = 60000;
    MjpegStream stream;
    // The first picture is complete once the second one starts.
    stream.pictures = {vdl::testing::TestJpeg(1), vdl::testing::TestJpeg(2)};
    PushOptions options;
    options.stall = true;
    FakeServer server(vdl::testing::MjpegPushScript(stream, options));
    twebcam* cam = nullptr;
    tstreamthread* thread = nullptr;
    StartCamera([&](twebcamsettings& r) { PushCamera(r, server.Port()); },
                [&](twebcam& c, AcquisitionRole role) -> std::unique_ptr<AcquisitionThread> {
                    auto t = std::make_unique<tstreamthread>(c, role);
                    thread = t.get();
                    cam = &c;
                    return t;
                });
    ASSERT_TRUE(WaitUntil([&] { return host.frames.size() >= 1; }));
    std::thread stopper([thread] { thread->RequestStop(true); });
    stopper.join();
    ASSERT_TRUE(WaitUntil([&] { return thread->Finished(); }));
    ASSERT_TRUE(server.WaitForFinishedScripts(1));
    (void)cam;
}

// ---- Roles -----------------------------------------------------------------------------

// A preview thread whose picture fails waits for its next attempt; it never opens the
// camera's push stream.
TEST_F(TstreamthreadTest, PreviewThreadNeverRunsTheFullDriver) {
    std::mutex mu;
    std::vector<std::string> targets;
    FakeServer server([&](FakeConnection& c) {
        auto req = vdl::testing::ReadHttpRequest(c);
        if (!req) return;
        {
            std::lock_guard lock(mu);
            targets.push_back(req->target);
        }
        c.Send(vdl::testing::HttpReply(500, "Internal Server Error"));
    });
    StartCamera(
        [&](twebcamsettings& r) {
            PushCamera(r, server.Port());
            r.SetSnapshotPath("snap.jpg");
        },
        [](twebcam& c, AcquisitionRole role) -> std::unique_ptr<AcquisitionThread> {
            role.preview = true;
            return std::make_unique<tstreamthread>(c, role);
        });
    ASSERT_TRUE(WaitUntil([&] { return server.ConnectionCount() >= 3; }));
    camera->Stop();
    std::lock_guard lock(mu);
    for (const auto& t : targets) EXPECT_EQ(t, "/snap.jpg");
}

}  // namespace
}  // namespace vdl::engine

namespace vdl::engine {
namespace {

// The camera's thread does the file work after each hand-off: the hour file holds exactly the
// frames the window was shown, in the order they arrived, and a stop in the middle of the
// stream (possibly between a hand-off and its file work) leaves only whole records.
TEST_F(TstreamthreadTest, StopMidStreamLeavesEveryDeliveredFrameWholeAndInOrder) {
    MjpegStream stream;
    for (int i = 0; i < 40; ++i) stream.pictures.push_back(vdl::testing::TestJpeg(i, 64, 48));
    std::atomic<int> served{0};
    FakeServer server([&](FakeConnection& c) {
        if (served++ == 0) vdl::testing::MjpegPushScript(stream, PushOptions{.stall = true})(c);
    });
    StartCamera([&](twebcamsettings& r) { PushCamera(r, server.Port()); });
    ASSERT_TRUE(WaitUntil([this] { return host.frames.size() >= 12; }));
    // Stopped without serving the hand-offs first: a thread may be inside one right now.
    camera->Stop();

    const std::string file = camera->Writer().HourFileName();
    const auto recorded = RecordedBytes();
    ASSERT_GE(recorded.size(), 12u);
    EXPECT_EQ(recorded, host.frames) << "every shown frame is recorded, nothing else";
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        EXPECT_EQ(recorded[i], ToBytes(stream.pictures[i])) << "frame " << i;
    }
    // Whole records and nothing after them: each is the picture and 67 bytes of stamp and
    // boundary lines.
    std::uintmax_t whole = 0;
    for (const Bytes& f : recorded) whole += f.size() + 67;
    EXPECT_EQ(std::filesystem::file_size(file), whole);
}

}  // namespace
}  // namespace vdl::engine

namespace vdl::engine {
namespace {

// A thread is made at the priority it keeps: normal for the stream getters (which may not
// come back from nice 5 without a privilege), one below for every other driver and role.
TEST(TstreamthreadPriority, ChosenBeforeTheThreadStarts) {
    using vdl::platform::ThreadPriority;
    struct Case {
        std::int32_t type;
        std::uint8_t source_kind;  // 1: still pictures
        AcquisitionRole role;
        int nice;
    };
    const Case cases[] = {
        {0, 0, {}, ThreadPriority::kLower},
        {2, 0, {}, ThreadPriority::kLower},
        {23, 0, {}, ThreadPriority::kNormal},
        {23, 1, {}, ThreadPriority::kNormal},  // dispatched before the still-picture test
        {22, 0, {}, ThreadPriority::kNormal},
        {22, 1, {}, ThreadPriority::kLower},  // still pictures: the picture driver runs
        {13, 0, {}, ThreadPriority::kNormal},
        {23, 0, AcquisitionRole{.preview = true}, ThreadPriority::kLower},
        {23, 0, AcquisitionRole{.alarm_recording = true}, ThreadPriority::kNormal},
    };
    for (const Case& c : cases) {
        auto rec = twebcamsettings::DefaultSettings("Piha");
        rec.SetConnectionType(c.type);
        rec.SetSourceKind(c.source_kind);
        EXPECT_EQ(tstreamthread::PriorityFor(rec, c.role), c.nice)
            << "type " << c.type << " source " << int(c.source_kind);
    }
}

}  // namespace
}  // namespace vdl::engine
