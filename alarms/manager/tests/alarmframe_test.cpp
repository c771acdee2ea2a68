// The alarm picture of a frame's own alarm: the camera's thread writes lastpic.jpg only after
// the frame's hand-off (a decoded frame's only every 30th frame), so the alarm that the
// delivery raises must take the frame itself rather than whatever lastpic.jpg holds at that
// moment; the camera's thread writes it as lastalm.jpg after the delivery, replacing the file
// whole.
#include <fcntl.h>
#include <unistd.h>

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
    // A started camera in motion mode whose alarms log, past its start grace.
    twebcam& MotionCamera() {
        talarmsettingsrec s;
        s.SetLogAlarm(true);
        auto rec = vdl::engine::twebcamsettings::DefaultSettings("Piha");
        rec.SetUseGlobalAlarmSettings(false);
        SetAlarms(rec, s);
        // A camera with a thread that does nothing: the road driven here stands in for it.
        cameras_.push_back(twebcam::CreateFromRecord(host_, vdl::testing::IdleThreads(), rec, 0, 0,
                                                     (Temp() / "cams").string(), clock_));
        twebcam& camera = *cameras_.back();
        camera.Start(vdl::engine::kModeMotion);
        host_.context.AlarmManager = &Manager();
        MarkStarted(camera);
        Advance(10s);  // past the start grace
        return camera;
    }

    vdl::testing::InlinePipelineThread thread_;
};

TEST_F(AlarmFrameTest, AlarmPictureIsTheFrameThatRaisedTheAlarm) {
    twebcam& camera = MotionCamera();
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
    EXPECT_EQ(camera.DeliveredFrame, nullptr) << "held only while the alarm is raised";
    camera.Stop();
}

// A decoded frame (a stream getter's, a player's) is compressed for lastalm.jpg on the camera's
// thread after its delivery, and the file is replaced through a rename: a reader that has the
// old file open keeps the old picture whole, and no temporary is left.
TEST_F(AlarmFrameTest, DecodedFrameThatRaisedTheAlarmReplacesTheAlarmPictureWhole) {
    const auto picture = [](bool block) {
        QImage img(160, 120, QImage::Format_BGR888);
        img.fill(qRgb(100, 100, 100));
        if (block) {
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 80; ++x) img.setPixel(x, y, qRgb(230, 230, 230));
        }
        return vdl::engine::streams::DecodedFrame(img);
    };
    for (const auto road :
         {FramePipeline::DecodedRoad::kGetter, FramePipeline::DecodedRoad::kBitmap}) {
        SCOPED_TRACE(road == FramePipeline::DecodedRoad::kGetter ? "getter" : "bitmap");
        cameras_.clear();
        twebcam& camera = MotionCamera();
        const fs::path lastalm = fs::path(camera.RecordFolder()) / "lastalm.jpg";
        fs::create_directories(lastalm.parent_path());
        const Bytes old_picture = Picture(false, 20);
        {
            std::ofstream out(lastalm, std::ios::binary);
            out.write(reinterpret_cast<const char*>(old_picture.data()),
                      static_cast<std::streamsize>(old_picture.size()));
        }
        const int reader = ::open(lastalm.c_str(), O_RDONLY);
        ASSERT_GE(reader, 0);
        const std::size_t alarms_before = AlarmLogLines().size();

        FramePipeline frames(camera, thread_, false);
        // The first frame writes lastpic.jpg (the quiet picture); the moving one does not.
        frames.SetBitmapFrameCounter(FramePipeline::kBitmapLastPictureEvery);
        for (const bool block : {false, true, true}) {
            frames.AnalyseDecodedFrame(picture(block), road);
            Advance(1s);
        }
        ASSERT_EQ(AlarmLogLines().size(), alarms_before + 1) << "the moving frame raises one alarm";
        const QImage alarm = vdl::platform::DecodeJpeg(*vdl::platform::ReadWholeFile(lastalm));
        ASSERT_EQ(alarm.size(), QSize(160, 120));
        EXPECT_GT(qGray(alarm.pixel(20, 60)), 200) << "the moving frame, not lastpic.jpg's";
        EXPECT_LT(qGray(alarm.pixel(140, 60)), 130);

        Bytes kept(old_picture.size() + 16);
        EXPECT_EQ(::pread(reader, kept.data(), kept.size(), 0),
                  static_cast<ssize_t>(old_picture.size()));
        kept.resize(old_picture.size());
        EXPECT_EQ(kept, old_picture) << "the old file was replaced, not written over";
        ::close(reader);
        for (const auto& e : fs::directory_iterator(lastalm.parent_path()))
            EXPECT_NE(e.path().extension(), ".tmp") << "left behind: " << e.path();
        EXPECT_TRUE(camera.AlarmPicture().Wait(0ms)) << "no write owed after the delivery";
        camera.Stop();
    }
}

// An alarm action that reads lastalm.jpg waits for the write the camera's thread owes.
TEST(AlarmPictureGate, WaitsForEveryOwedWrite) {
    vdl::engine::AlarmPictureGate gate;
    EXPECT_TRUE(gate.Wait(0ms));
    gate.Owe();
    gate.Owe();
    EXPECT_FALSE(gate.Wait(0ms));
    gate.Paid();
    EXPECT_FALSE(gate.Wait(0ms));
    std::thread camera_thread([&] { gate.Paid(); });
    EXPECT_TRUE(gate.Wait(60s));
    camera_thread.join();
}

}  // namespace
