// The maker-library camera types in a running acquisition thread: a type-3 camera on the
// tests' Zor library, a type-6 camera on a GStreamer RTSP server, a type-11 camera on ffmpeg's
// motion-JPEG server and a type-9 camera on libavdevice's lavfi test source in place of a
// device. Frames reach the host and the hour file; failures reconnect.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/capture/capturedevices.h"
#include "engine/tests/fakezorlibrary.h"
#include "engine/tests/streamspeers.h"
#include "engine/tests/streamthreadkit.h"
#include "platform/jpeg.h"
#include "testing/localpeers.h"

namespace vdl::engine::testkit {
namespace {

// Fixture for one camera per test: a test configures and starts it, waits with WaitUntil because
// frames and log lines arrive from the acquisition thread, and then checks the host, the recording
// or the error log.
class MakerCamerasTest : public StreamThreadTest {
  protected:
    void SetUp() override {
        // The base set-up runs first, so the 4000 ms below replaces whatever interval it leaves in
        // this static member.
        StreamThreadTest::SetUp();
        // Opening a stream takes a while under the sanitizers.
        tstreamthread::WatchdogIntervalMs = 4000;
    }
    void TearDown() override {
        StreamThreadTest::TearDown();
        // The lister belongs to the capture code and not to the fixture, so a fake device left in
        // it would still be offered to the next test.
        capture::SetCaptureDeviceLister({});
    }
    // Every recorded picture decodes.
    void ExpectRecordingDecodes(std::size_t at_least) {
        // Stopping first ends the recording before it is read. The count is only a lower bound,
        // since more pictures can be recorded between a test's last wait and this stop.
        camera->Stop();
        const auto pictures = RecordedBytes();
        EXPECT_GE(pictures.size(), at_least);
        for (const auto& p : pictures) {
            EXPECT_FALSE(vdl::platform::DecodeJpeg(p).isNull());
        }
    }
    int ErrorLines() const {
        const std::string text = ErrorLogText();
        // Counts newline characters, so an empty log gives 0 and a line counts once its newline is
        // written.
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
    // Starts a capture-device camera on the one device the lister offers: FFmpeg's test source.
    void StartCaptureDevice(const std::string& description, const std::string& source) {
        // The lambda copies both strings because it is kept after this function returns, when
        // references to the parameters would dangle.
        capture::SetCaptureDeviceLister([description, source] {
            capture::CaptureDevice d;
            d.description = description;
            // With lavfi, libavdevice reads the url as a filter graph description and not as a
            // device path.
            d.input_format = "lavfi";
            d.url = source;
            return std::vector<capture::CaptureDevice>{d};
        });
        StartCamera([](twebcamsettings& r) {
            r.SetConnectionType(9);
            r.SetVideoPort(0);
        });
    }
};

TEST_F(MakerCamerasTest, ZorCameraDeliversAndReconnectsAfterSevenNotReadyAnswers) {
    FakeZorLibrary zor;
    QImage image(32, 24, QImage::Format_BGR888);
    image.fill(Qt::red);
    // The picture is a real JPEG because the recorded copies are decoded at the end of the test.
    zor.Picture(vdl::platform::EncodeJpeg(image, 80));
    StartCamera([](twebcamsettings& r) {
        r.SetConnectionType(3);
        r.SetAddress("127.0.0.1");
        r.SetVideoPort(7000);
    });
    ASSERT_TRUE(WaitUntil([&] { return host.frames.size() >= 3; }));
    // One logon after three frames shows that the session is kept open between snapshots.
    EXPECT_EQ(zor.Count("CamLogon"), 1);
    // Queues the not-ready answers; the reconnect they cause shows as a second CamLogon.
    zor.Script("CamSnapshot", 6, 7);
    ASSERT_TRUE(WaitUntil([&] { return zor.Count("CamLogon") >= 2; }));
    // Taken after the second logon, so the two further frames show that delivery goes on after the
    // reconnect.
    const std::size_t before = host.frames.size();
    ASSERT_TRUE(WaitUntil([&] { return host.frames.size() >= before + 2; }));
    ExpectRecordingDecodes(3);
    // Must follow ExpectRecordingDecodes, which stops the camera: a running camera may rightly
    // hold a session or a buffer.
    EXPECT_EQ(zor.OpenSessions(), 0);
    EXPECT_EQ(zor.OutstandingBuffers(), 0);
    EXPECT_EQ(camera->ZorHandle(), 0u);
}

TEST_F(MakerCamerasTest, AbsentZorLibraryLogsOneLinePerCameraStart) {
    const std::string missing = (Temp() / "libxrlknc-missing.so").string();
    // Set before the camera starts, so that its first attempt to load the library already meets
    // the missing path.
    setenv("VARDOLIN_ZOR_LIBRARY", missing.c_str(), 1);
    StartCamera([](twebcamsettings& r) { r.SetConnectionType(3); });
    ASSERT_TRUE(WaitUntil([&] { return ErrorLines() >= 1; }));
    ServeFor(std::chrono::milliseconds(400));  // several reconnects
    // The camera stops before the variable is removed, so no reconnect can look for a different
    // library, and the line count below is final.
    camera->Stop();
    unsetenv("VARDOLIN_ZOR_LIBRARY");
    EXPECT_EQ(ErrorLines(), 1) << ErrorLogText();
    EXPECT_NE(ErrorLogText().find(missing), std::string::npos);
}

TEST_F(MakerCamerasTest, VivotekCameraReadsAnRtspServer) {
    const int port = FreeLocalPort();
    auto server = StartRtspServer(port);
    ASSERT_NE(server, nullptr);
    StartCamera([port](twebcamsettings& r) {
        r.SetConnectionType(6);
        r.SetAddress("127.0.0.1");
        // The port travels inside the URL, so SetVideoPort is not called here.
        r.SetStreamPath("rtsp://127.0.0.1:" + std::to_string(port) + "/test");
    });
    // Pictures from this type reach the host already decoded, hence bitmap_pictures and not
    // frames. The long limit leaves room for opening the stream.
    ASSERT_TRUE(WaitUntil([&] { return host.bitmap_pictures.size() >= 5; }, std::chrono::seconds(60)));
    EXPECT_EQ(host.bitmap_pictures.back().size(), QSize(320, 240));
    ExpectRecordingDecodes(5);
}

TEST_F(MakerCamerasTest, ActiCameraReadsAnMjpegServer) {
    const int port = FreeLocalPort();
    vdl::testing::FfmpegMjpegServer server(port, {.size = "320x240", .rate = 10, .restart = true});
    ASSERT_TRUE(server.Start());
    StartCamera([port](twebcamsettings& r) {
        r.SetConnectionType(11);
        r.SetAddress("127.0.0.1");
        r.SetStreamPath("http://127.0.0.1:" + std::to_string(port) + "/");
    });
    // At 10 frames a second five pictures take about half a second; the rest of the minute is for
    // the server and the connection to come up.
    ASSERT_TRUE(WaitUntil([&] { return host.bitmap_pictures.size() >= 5; }, std::chrono::seconds(60)));
    EXPECT_EQ(host.bitmap_pictures.back().size(), QSize(320, 240));
    ExpectRecordingDecodes(5);
}

TEST_F(MakerCamerasTest, CaptureDeviceDeliversFrames) {
    // The realtime filter holds the source to its 25 frames a second; without it lavfi makes
    // frames as fast as they are read.
    StartCaptureDevice("Testikuva", "testsrc2=size=160x120:rate=25,realtime");
    ASSERT_TRUE(WaitUntil([&] { return host.bitmap_pictures.size() >= 5; }, std::chrono::seconds(60)));
    EXPECT_EQ(host.bitmap_pictures.back().size(), QSize(160, 120));
    ExpectRecordingDecodes(5);
}

TEST_F(MakerCamerasTest, CaptureFramesThatCannotBeConvertedAreLoggedOnce) {
    // Packed 4-bit pixels: the device gives them, the converter cannot read them.
    StartCaptureDevice("Nelibittinen", "testsrc2=size=8x8:rate=25,format=bgr4,realtime");
    ASSERT_TRUE(WaitUntil([&] { return ErrorLines() >= 1; }, std::chrono::seconds(60)));
    // Each of these frames meets the same conversion failure, so a log written per frame would
    // grow well past one line.
    ServeFor(std::chrono::milliseconds(1500));  // some 35 frames more
    const std::string log = ErrorLogText();
    EXPECT_EQ(ErrorLines(), 1) << log;
    // The line must carry the camera's name, the source, the frame size and the pixel format.
    EXPECT_NE(log.find("Piha > Kaappauslaitteen testsrc2=size=8x8:rate=25,format=bgr4,realtime "
                       "kuvaa 8x8 bgr4 ei voi muuntaa"),
              std::string::npos)
        << log;
    EXPECT_TRUE(host.bitmap_pictures.empty());
}

TEST_F(MakerCamerasTest, NoCaptureDeviceReconnectsQuietlyWithOneLogLine) {
    capture::SetCaptureDeviceLister([] { return std::vector<capture::CaptureDevice>{}; });
    EXPECT_TRUE(capture::CaptureDeviceNames().empty());
    StartCamera([](twebcamsettings& r) {
        r.SetConnectionType(9);
        // There is no device at all, so any number fails; 2 is chosen to be looked up in the log
        // line below.
        r.SetVideoPort(2);
    });
    ASSERT_TRUE(WaitUntil([&] { return ErrorLines() >= 1; }));
    // Time for further attempts, which must add no second line.
    ServeFor(std::chrono::milliseconds(400));
    camera->Stop();
    EXPECT_EQ(ErrorLines(), 1) << ErrorLogText();
    EXPECT_NE(ErrorLogText().find("2"), std::string::npos);
    EXPECT_TRUE(host.frames.empty());
}

}  // namespace
}  // namespace vdl::engine::testkit
