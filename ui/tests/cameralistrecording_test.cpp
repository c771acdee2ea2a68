// A camera made through "Luo uusi kamera..." on an empty home, pointed at a local ffmpeg
// motion-JPEG server and recording every frame, records hour files and lastpic.jpg once the
// cameras are started (F3).
#include <chrono>

#include <gtest/gtest.h>

#include <QAction>

#include "engine/camera/tstreamthread.h"
#include "engine/manager/webcamsdef.h"
#include "testing/localpeers.h"
#include "ui/tests/alarmstationfixture.h"
#include "ui/tsupamain.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class CameraListRecordingTest : public vdl::ui::testkit::AlarmStationTest {};

TEST_F(CameraListRecordingTest, ANewCameraRecordsOnceStarted) {
    const int port = vdl::testing::FreeLocalPort();
    vdl::testing::FfmpegMjpegServer server(port);
    vdl::ui::StationOptions options = WindowOptions();
    // Real stream threads are needed here, because the test waits for files made from received
    // pictures.
    options.factory = vdl::engine::tstreamthread::Factory();
    vdl::ui::Tsupamain window(std::move(options), prompter_);
    window.SetCameraEditor(
        [port](vdl::engine::twebcamsettings& record, bool is_new) {
            // The editor stands in for the dialog: it fills the record and returns true to confirm
            // it.
            EXPECT_TRUE(is_new);
            record.SetName("Piha");
            record.SetAddress("127.0.0.1:" + std::to_string(port));
            record.SetStreamPath("video.mjpg");
            record.SetConnectionType(0);
            record.SetRecordMode(vdl::engine::kModeRecordAll);
            return true;
        },
        [] { return true; });
    ASSERT_TRUE(window.InitSystem());
    // Queued before the timer call, which asks whether to create a camera and needs the answer at
    // once.
    prompter_.AnswerNext(vdl::ui::Answer::Yes);
    window.station().Timer3Timer();
    // Count includes the new camera, while Read below takes a record index from 0.
    ASSERT_EQ(window.station().WebcamManager()->Count(), 1);
    EXPECT_EQ(vdl::engine::WebcamsDef::InFolder(Home()).Read(0)->Name(), "Piha");

    window.findChild<QAction*>("Startallwebcams1")->trigger();
    // Recording runs in the background, so both files are polled for, for up to 90 seconds.
    EXPECT_TRUE(vdl::ui::testkit::WaitUntil(
        [&] {
            return vdl::ui::testkit::HasHourFile(Home() / "Piha", 2000) &&
                   fs::exists(Home() / "Piha" / "lastpic.jpg");
        },
        90s));
    // Stops the stream while the server is still up; locals are destroyed in reverse order, the
    // window before the server.
    window.station().Commands().StopAllCameras();
}

}  // namespace
