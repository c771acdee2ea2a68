// The alarm picture of a frame's own alarm: the camera's thread writes lastpic.jpg only after
// the frame's hand-off, so the alarm that the delivery raises must take the frame's bytes
// rather than whatever lastpic.jpg holds at that moment.
#include <gtest/gtest.h>

#include <QImage>

#include "alarms/manager/talarmmanager.h"
#include "alarms/manager/tests/alarmtestkit.h"
#include "engine/camera/framepipeline.h"
#include "engine/camera/recordingwindow.h"
#include "platform/files.h"
#include "platform/jpeg.h"
#include "testing/idlethread.h"
#include "testing/inlinepipelinethread.h"

namespace {

using namespace std::chrono_literals;
using vdl::alarms::talarmsettingsrec;
using vdl::alarms::testkit::AlarmKit;
using vdl::engine::FramePipeline;
using vdl::engine::twebcam;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// An even grey picture, or the same with a bright block: two of them differ enough for motion.
Bytes Picture(bool block, int quality) {
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(qRgb(100, 100, 100));
    if (block) {
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 80; ++x) img.setPixel(x, y, qRgb(230, 230, 230));
    }
    return vdl::platform::EncodeJpeg(img, quality);
}

class AlarmFrameTest : public AlarmKit {
  protected:
    vdl::testing::InlinePipelineThread thread_;
};

TEST_F(AlarmFrameTest, AlarmPictureIsTheFrameThatRaisedTheAlarm) {
    talarmsettingsrec s;
    s.SetLogAlarm(true);
    auto rec = vdl::engine::twebcamsettings::DefaultSettings("Piha");
    rec.SetUseGlobalAlarmSettings(false);
    SetAlarms(rec, s);
    // A camera with a thread that does nothing: the road below stands in for it.
    cameras_.push_back(twebcam::CreateFromRecord(host_, vdl::testing::IdleThreads(), rec, 0, 0,
                                                 (Temp() / "cams").string(), clock_));
    twebcam& camera = *cameras_.back();
    camera.Start(vdl::engine::kModeMotion);
    host_.context.AlarmManager = &Manager();
    MarkStarted(camera);
    Advance(10s);  // past the start grace

    FramePipeline road(camera, thread_, false);
    const Bytes quiet = Picture(false, 90);
    const Bytes moving = Picture(true, 90);
    const Bytes later = Picture(true, 80);  // the same scene: no motion
    for (const Bytes* frame : {&quiet, &moving, &later}) {
        Bytes f = *frame;
        road.AnalyseJpegFrame(f);
        camera.SetLastFrame(std::make_shared<const Bytes>(*frame));
        Advance(1s);
    }
    const fs::path lastalm = fs::path(camera.RecordFolder()) / "lastalm.jpg";
    ASSERT_EQ(AlarmLogLines().size(), 1u) << "the moving frame raises the one alarm";
    EXPECT_EQ(vdl::platform::ReadWholeFile(lastalm), moving);
    EXPECT_EQ(vdl::platform::ReadWholeFile(fs::path(camera.CameraFolder()) / "lastpic.jpg"),
              later);
    EXPECT_EQ(camera.AlarmFramePicture, nullptr) << "held only while the alarm is raised";
    camera.Stop();
}

}  // namespace
