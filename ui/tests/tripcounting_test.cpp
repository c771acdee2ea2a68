// A counting camera in the station: an ffmpeg test picture whose moving parts cross the red
// line of tripwire.bmp makes crossings, and stopping the camera writes them with an alive
// entry into the day file.
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include <QStandardPaths>

#include "analysis/tripwire/tripevents.h"
#include "analysis/tripwire/ttripcounter.h"
#include "engine/camera/tstreamthread.h"
#include "engine/manager/webcamsdef.h"
#include "platform/bmpcodec.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "testing/localpeers.h"
#include "ui/tests/alarmstationfixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::ui::testkit::WaitUntil;

class TripCountingTest : public vdl::ui::testkit::AlarmStationTest {};

TEST_F(TripCountingTest, MovingPictureCrossingTheWireIsCounted) {
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "no ffmpeg";
    const int saved_step = vdl::engine::tstreamthread::ReconnectStepMs.load();
    vdl::engine::tstreamthread::ReconnectStepMs = 50;
    const int port = vdl::testing::FreeLocalPort();
    vdl::testing::FfmpegMjpegServer server(
        port, vdl::testing::FfmpegMjpegServer::Options{.size = "320x240", .rate = 10, .restart = true});
    auto rec = vdl::engine::twebcamsettings::DefaultSettings("Portti");
    rec.SetAddress("127.0.0.1:" + std::to_string(port));
    rec.SetStreamPath("video.mjpg");
    rec.SetConnectionType(0);
    rec.SetCountTripwire(true);
    ASSERT_TRUE(vdl::engine::WebcamsDef::InFolder(Home()).Append(rec).has_value());

    auto& s = Make({}, vdl::engine::tstreamthread::Factory());
    ASSERT_TRUE(s.InitSystem());
    s.Timer3Timer();
    auto* camera = s.WebcamManager()->CameraByIndex(1);
    ASSERT_NE(camera, nullptr);
    // A red band across the whole picture: the test pattern's moving parts cross it.
    QImage wire(320, 240, QImage::Format_BGR888);
    wire.fill(Qt::white);
    for (int y = 100; y < 140; ++y)
        for (int x = 0; x < 320; ++x) {
            std::uint8_t* p = wire.scanLine(y) + 3 * x;
            p[0] = 0, p[1] = 0, p[2] = 255;
        }
    fs::create_directories(camera->RecordFolder());
    vdl::platform::WriteBmpFile(fs::path(camera->RecordFolder()) / "tripwire.bmp", wire);
    EXPECT_EQ(camera->TripCounter(), nullptr);
    const double start = vdl::platform::ToDateTime(std::chrono::system_clock::now());
    s.WebcamManager()->StartCamera(1, vdl::engine::kModeMonitor);
    ASSERT_NE(camera->TripCounter(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return camera->TripCounter()->Buffered() >= 2; }, 90s))
        << "no crossings";
    camera->Stop();
    EXPECT_EQ(camera->TripCounter(), nullptr);
    vdl::engine::tstreamthread::ReconnectStepMs = saved_step;

    const double end = vdl::platform::ToDateTime(std::chrono::system_clock::now());
    const auto events = vdl::analysis::LoadTripEvents(camera->RecordFolder(), start, end);
    int crossings = 0, alive = 0;
    for (const auto& e : events) {
        crossings += e.kind == vdl::analysis::kTripCrossing;
        alive += e.kind == vdl::analysis::kTripAlive;
        EXPECT_GE(e.time, start - 1e-6);
        EXPECT_LE(e.time, end + 1e-6);
    }
    EXPECT_GE(crossings, 2);
    EXPECT_EQ(alive, 1);  // the flush of the stop; the timer's come a minute apart
    // Crossings are at least a second apart.
    for (std::size_t i = 1; i < events.size(); ++i) {
        if (events[i].kind == 0 && events[i - 1].kind == 0) {
            EXPECT_GE((events[i].time - events[i - 1].time) * 86400.0, 0.999);
        }
    }
}

// A disabled counting camera does not start, so it makes no counter and writes nothing.
TEST_F(TripCountingTest, DisabledCameraWritesNoAliveEntries) {
    auto rec = vdl::engine::twebcamsettings::DefaultSettings("Pois");
    rec.SetCountTripwire(true);
    rec.SetEnabled(false);
    ASSERT_TRUE(vdl::engine::WebcamsDef::InFolder(Home()).Append(rec).has_value());
    auto& s = Make();
    ASSERT_TRUE(s.InitSystem());
    s.Timer3Timer();
    auto* camera = s.WebcamManager()->CameraByIndex(1);
    ASSERT_NE(camera, nullptr);
    camera->Start(vdl::engine::kModeMonitor);
    EXPECT_FALSE(camera->Running);
    EXPECT_EQ(camera->TripCounter(), nullptr);
    camera->Stop();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(camera->RecordFolder(), ec))
        EXPECT_EQ(e.path().filename().string().rfind("TW_", 0), std::string::npos);
}

}  // namespace
