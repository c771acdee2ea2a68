#include "engine/camera/framepipeline.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>

#include "analysis/tests/motiontestpictures.h"
#include "engine/camera/camerahost.h"
#include "engine/camera/recordingwindow.h"
#include "engine/streams/decodedframe.h"
#include "engine/tests/decodedclip.h"
#include "engine/settings/tmaincontext.h"
#include "engine/camera/twebcam.h"
#include "engine/camera/twebcamsettings.h"
#include "platform/bmpcodec.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/jpeg.h"
#include "recordings/format/mjpgfilereader.h"
#include "testing/fakeclock.h"
#include "testing/idlethread.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
namespace pics = vdl::analysis::testpics;
using namespace std::chrono_literals;
using vdl::engine::CameraFrame;
using vdl::engine::FramePipeline;
using vdl::engine::twebcam;
using vdl::engine::twebcamsettings;
using Bytes = std::vector<std::uint8_t>;

// ---- Pictures -----------------------------------------------------------------------------

constexpr int kW = 160;
constexpr int kH = 120;

// What a test picture shows: an even grey scene, or the scene with its left half (where the
// test tripwire lies) or its right half lit up. Any two different scenes are motion.
enum class Scene { Plain, Left, Right, Corner };

QImage SceneImage(Scene scene) {
    QImage img = pics::Solid(kW, kH, 100, 100, 100);
    if (scene == Scene::Left) pics::Paint(img, 0, 0, kW / 2, kH, 230, 230, 230);
    if (scene == Scene::Right) pics::Paint(img, kW / 2, 0, kW / 2, kH, 230, 230, 230);
    // 40 x 40: 25 cells of the quarter-size comparison, motion only at a low threshold.
    if (scene == Scene::Corner) pics::Paint(img, 0, 0, 40, 40, 230, 230, 230);
    return img;
}

// The scene as a JPEG whose bytes carry the tag in a comment segment, so that frames of one
// scene still differ byte for byte and each recorded frame can be told apart.
Bytes Frame(Scene scene, int tag) {
    const Bytes jpeg = vdl::platform::EncodeJpeg(SceneImage(scene), 90);
    const std::string text = "frame " + std::to_string(tag);
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    out.push_back(0xFF);
    out.push_back(0xFE);
    const std::size_t len = text.size() + 2;
    out.push_back(static_cast<std::uint8_t>(len >> 8));
    out.push_back(static_cast<std::uint8_t>(len & 0xFF));
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

Bytes Bmp(Scene scene) {
    return vdl::platform::WriteBmp(SceneImage(scene));
}

Bytes FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 320 x 240 tripwire bitmap: white, with its left half pure red (the wire).
void WriteTripwire(const fs::path& folder) {
    QImage wire = pics::Solid(320, 240, 255, 255, 255);
    pics::Paint(wire, 0, 0, 160, 240, 255, 0, 0);
    vdl::platform::WriteBmpFile(folder / "tripwire.bmp", wire);
}

// ---- Fakes --------------------------------------------------------------------------------

class FakeAlarms : public vdl::engine::CameraAlarms {
  public:
    void MotionAlarm(int index) override { motion.push_back(index); }
    void ConnectionLostAlarm(int) override {}
    void CameraGoing(const vdl::engine::twebcam&) override {}
    std::vector<int> motion;
};

// Keeps what the manager would: each delivered frame becomes the camera's last frame.
class FakeHost : public vdl::engine::CameraHost {
  public:
    vdl::engine::tmaincontext& Context() override { return context; }
    vdl::engine::ProxySettings Proxy() const override { return {}; }
    void JpegFrameArrived(const CameraFrame& frame) override {
        EXPECT_FALSE(bitmap_frames) << "a JPEG frame on the bitmap road";
        if (fail_next > 0) {
            --fail_next;
            throw vdl::platform::VdlError("näkymä ei ota kuvaa");
        }
        Keep(frame);
    }
    void BitmapFrameArrived(const CameraFrame& frame) override {
        bitmap_frames = true;
        Keep(frame);
    }
    void CameraStatusChanged(int, int) override {}
    std::span<const std::string> ModelNamesLower() const override { return {}; }
    bool ModelHasPtz(std::size_t) const override { return false; }

    vdl::engine::tmaincontext context;
    twebcam* camera = nullptr;
    std::vector<CameraFrame> frames;
    bool bitmap_frames = false;
    int fail_next = 0;  // JPEG frame events that throw from now on

  private:
    void Keep(const CameraFrame& frame) {
        frames.push_back(frame);
        // As the camera manager keeps it.
        if (frame.decoded) {
            camera->SetLastDecoded(frame.decoded);
        } else {
            camera->SetLastFrame(frame.bytes);
        }
    }
};

// The acquisition thread as the road sees it; the hand-off runs on the test's (main) thread.
class FakeThread : public vdl::engine::PipelineThread {
  public:
    bool Terminated() const override { return terminated; }
    bool GiveUp() const override { return give_up; }
    void SuspendSelf() override { ++suspends; }
    void WaitPumping(std::chrono::milliseconds ms) override { waits.push_back(ms); }
    void Synchronize(const std::function<void()>& fn) override {
        if (hand_off)
            hand_off(fn);
        else
            fn();
    }

    bool terminated = false;
    bool give_up = false;
    int suspends = 0;
    std::vector<std::chrono::milliseconds> waits;
    std::function<void(const std::function<void()>&)> hand_off;
};

struct Recorded {
    Bytes bytes;
    double time = 0;
};

class FramePipelineTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        base = Temp() / "cams";
        fs::create_directories(base);
        host.context.AlarmManager = &alarms;
    }
    void TearDown() override {
        if (camera) camera->Stop();
        camera.reset();
        TempHome::TearDown();
    }

    // A started camera "Piha" in the given mode; configure adjusts its record first.
    twebcam& Camera(int mode, const std::function<void(twebcamsettings&)>& configure = {}) {
        twebcamsettings rec = twebcamsettings::DefaultSettings("Piha");
        rec.SetPostAlarmSeconds(10);
        rec.SetPreAlarmSeconds(5);
        if (configure) configure(rec);
        // The camera's own thread is not under test here: the frame road gets a thread of its
        // own.
        camera = twebcam::CreateFromRecord(host, vdl::testing::IdleThreads(), rec, 0, 0,
                                           base.string(), clock);
        host.camera = camera.get();
        camera->Start(mode);
        if (rec.TripwireAsMotion() || rec.CountTripwire()) {
            WriteTripwire(camera->RecordFolder());
            camera->LoadTripwire();
        }
        return *camera;
    }

    // One second passes between frames, so each one has a time of its own.
    void Feed(FramePipeline& road, Bytes frame) {
        clock.Advance(1s);
        road.AnalyseJpegFrame(frame);
        EXPECT_TRUE(frame.empty());
    }
    double Now() const { return vdl::platform::ToDateTime(clock.Now()); }

    // Every frame of the camera's hour files, in order.
    std::vector<Recorded> Recording() {
        camera->Writer().Close();
        std::vector<Recorded> out;
        for (const auto& name : vdl::platform::ListFiles(camera->RecordFolder(), "*.mjpg")) {
            vdl::rec::MjpgFileReader reader(fs::path(camera->RecordFolder()) / name);
            double time = 0;
            while (auto frame = reader.ReadFrame(time)) out.push_back({*frame, time});
        }
        return out;
    }
    std::vector<Bytes> RecordedBytes() {
        std::vector<Bytes> out;
        for (auto& r : Recording()) out.push_back(std::move(r.bytes));
        return out;
    }
    fs::path LastPic() const { return fs::path(camera->CameraFolder()) / "lastpic.jpg"; }

    vdl::testing::FakeClock clock;
    fs::path base;
    FakeHost host;
    FakeAlarms alarms;
    FakeThread thread;
    std::unique_ptr<twebcam> camera;
};

constexpr double kSecond = 1.0 / 86400;

// ---- Stream headers of "sony" cameras -------------------------------------------------------

TEST(StripMjpgHeadersTest, RemovesEveryBlockThatBeginsWithTheTag) {
    const std::string block = "MJPG" + std::string(44, 'x');
    struct Case {
        const char* what;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"no tag", "abcdef", "abcdef"},
        {"one block before the picture", block + "JPEG", "JPEG"},
        {"two blocks", "a" + block + "b" + block + "c", "abc"},
        {"a block cut short at the end", "abc" + std::string("MJPG12"), "abc"},
        // The cut joins "MJ" and "PG" into a new tag, which goes too.
        {"a tag formed by the cut", "xMJ" + block + "PG" + std::string(44, 'y') + "z", "xz"},
        {"only a tag", "MJPG", ""},
    };
    for (const Case& c : cases) {
        Bytes frame(c.in.begin(), c.in.end());
        vdl::engine::StripMjpgHeaders(frame);
        EXPECT_EQ(std::string(frame.begin(), frame.end()), c.out) << c.what;
    }
}

// ---- Recording modes ----------------------------------------------------------------------

// Quiet frames wait in the buffer; the frame with motion writes them first, oldest first,
// each with its own time, and the window keeps recording until the post-alarm time is over.
TEST_F(FramePipelineTest, MotionModeWritesBufferedFramesBeforeTheMotionFrame) {
    twebcam& cam = Camera(vdl::engine::kModeMotion);
    FramePipeline road(cam, thread, false);

    Feed(road, Frame(Scene::Plain, 0));  // the first frame: nothing to compare with
    std::vector<double> times;
    for (int i = 1; i <= 2; ++i) {
        Feed(road, Frame(Scene::Plain, i));
        times.push_back(Now());
        EXPECT_FALSE(road.Motion());
    }
    ASSERT_NE(cam.Prebuffer(), nullptr);
    EXPECT_EQ(cam.Prebuffer()->Count(), 2);
    EXPECT_TRUE(RecordedBytes().empty());
    EXPECT_FALSE(cam.MotionMarker.load());

    Feed(road, Frame(Scene::Left, 3));
    times.push_back(Now());
    EXPECT_TRUE(road.Motion());
    EXPECT_GT(road.MotionLevel(), 0);
    EXPECT_TRUE(cam.MotionMarker.load());
    EXPECT_EQ(alarms.motion, std::vector<int>{0});
    EXPECT_EQ(cam.Prebuffer()->Count(), 0);
    EXPECT_FALSE(host.frames.back().no_motion);

    // Back to the plain scene (motion again), then quiet frames inside the window.
    Feed(road, Frame(Scene::Plain, 4));
    times.push_back(Now());
    Feed(road, Frame(Scene::Plain, 5));
    times.push_back(Now());
    EXPECT_TRUE(host.frames.back().no_motion);
    // The post-alarm time runs out: quiet frames go to the buffer again.
    cam.PostAlarmTimerFired();
    Feed(road, Frame(Scene::Plain, 6));

    const std::vector<Bytes> expected = {Frame(Scene::Plain, 1), Frame(Scene::Plain, 2),
                                         Frame(Scene::Left, 3), Frame(Scene::Plain, 4),
                                         Frame(Scene::Plain, 5)};
    const auto recording = Recording();
    ASSERT_EQ(recording.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(recording[i].bytes, expected[i]) << "frame " << i;
        EXPECT_NEAR(recording[i].time, times[i], kSecond / 2) << "frame " << i;
    }
    EXPECT_EQ(cam.Prebuffer()->Count(), 1);
    EXPECT_EQ(alarms.motion.size(), 2u);  // frames 3 and 4
}

// Frames with motion wait in the buffer; the third quiet frame in a row raises the no-motion
// alarm and starts the recording with the buffered frames.
TEST_F(FramePipelineTest, NoMotionModeRecordsFromTheThirdQuietFrameWithTheBufferFirst) {
    twebcam& cam = Camera(vdl::engine::kModeNoMotion);
    FramePipeline road(cam, thread, false);

    Feed(road, Frame(Scene::Plain, 0));
    Feed(road, Frame(Scene::Left, 1));   // motion: buffered
    Feed(road, Frame(Scene::Plain, 2));  // motion again: buffered
    EXPECT_EQ(cam.Prebuffer()->Count(), 2);
    Feed(road, Frame(Scene::Plain, 3));
    Feed(road, Frame(Scene::Plain, 4));
    EXPECT_FALSE(road.Quiet());
    EXPECT_TRUE(alarms.motion.empty());
    EXPECT_TRUE(RecordedBytes().empty());

    Feed(road, Frame(Scene::Plain, 5));
    EXPECT_TRUE(road.Quiet());
    EXPECT_EQ(alarms.motion, std::vector<int>{0});
    EXPECT_TRUE(cam.RecordingWindowOpen());
    EXPECT_FALSE(cam.MotionMarker.load());
    EXPECT_EQ(RecordedBytes(), (std::vector<Bytes>{Frame(Scene::Left, 1), Frame(Scene::Plain, 2),
                                                   Frame(Scene::Plain, 5)}));
}

// A stored quiet-frame count other than 0 replaces the three frames.
TEST_F(FramePipelineTest, QuietFrameCountComesFromTheSettings) {
    host.context.QuietFrameCount = 1;
    twebcam& cam = Camera(vdl::engine::kModeNoMotion);
    FramePipeline road(cam, thread, false);
    Feed(road, Frame(Scene::Plain, 0));
    Feed(road, Frame(Scene::Plain, 1));
    EXPECT_TRUE(road.Quiet());
    EXPECT_EQ(alarms.motion.size(), 1u);
}

// Modes without a buffer, with and without the tripwire as motion. The scenes change on the
// tripwire at frames 1 and 2.
TEST_F(FramePipelineTest, RecordAllAndMonitorModes) {
    struct Case {
        int mode;
        bool tripwire_as_motion;
        std::size_t recorded;
        std::size_t alarms;
    };
    const Case cases[] = {
        {vdl::engine::kModeRecordAll, false, 3, 0},
        {vdl::engine::kModeRecordAll, true, 3, 2},
        {vdl::engine::kModeMonitor, false, 0, 0},
        {vdl::engine::kModeMonitor, true, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.tripwire_as_motion ? " tripwire" : ""));
        alarms.motion.clear();
        twebcam& cam = Camera(c.mode, [&](twebcamsettings& r) {
            r.SetName("Piha" + std::to_string(c.mode) + (c.tripwire_as_motion ? "t" : ""));
            r.SetTripwireAsMotion(c.tripwire_as_motion);
        });
        FramePipeline road(cam, thread, false);
        Feed(road, Frame(Scene::Plain, 0));
        Feed(road, Frame(Scene::Left, 1));
        Feed(road, Frame(Scene::Plain, 2));
        EXPECT_EQ(cam.Prebuffer(), nullptr);
        EXPECT_EQ(RecordedBytes().size(), c.recorded);
        EXPECT_EQ(alarms.motion.size(), c.alarms);
        EXPECT_EQ(cam.MotionMarker.load(), false);
        camera->Stop();
    }
}

// Each frame is compared with the camera's last frame as it stands when the next one comes,
// even when something other than this road's delivery replaced it in between (the camera's
// preview or alarm-recording road, or the host): the road's own last decode must not stand in
// for a frame it did not deliver.
TEST_F(FramePipelineTest, ComparesWithTheCamerasCurrentLastFrame) {
    struct Case {
        const char* name;
        Scene delivered;
        std::optional<Scene> replaced_by;
        Scene next;
        bool motion;
    };
    const Case cases[] = {
        {"kept", Scene::Plain, std::nullopt, Scene::Left, true},
        {"kept, same scene", Scene::Left, std::nullopt, Scene::Left, false},
        {"replaced by the next scene", Scene::Plain, Scene::Left, Scene::Left, false},
        {"replaced by another scene", Scene::Left, Scene::Plain, Scene::Left, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        twebcam& cam = Camera(vdl::engine::kModeMotion,
                              [&](twebcamsettings& r) { r.SetName("Piha" + std::to_string(n)); });
        FramePipeline road(cam, thread, false);
        Feed(road, Frame(Scene::Plain, n++));
        Feed(road, Frame(c.delivered, n++));
        if (c.replaced_by) {
            cam.SetLastFrame(std::make_shared<const Bytes>(Frame(*c.replaced_by, n++)));
        }
        Feed(road, Frame(c.next, n++));
        EXPECT_EQ(road.Motion(), c.motion);
        camera->Stop();
    }
}

// With the tripwire as motion only the wire counts: a change beside it is no motion, even in
// the motion mode where the motion comparison would have seen it.
TEST_F(FramePipelineTest, TripwireAsMotionIgnoresChangesOffTheWire) {
    twebcam& cam =
        Camera(vdl::engine::kModeMotion, [](twebcamsettings& r) { r.SetTripwireAsMotion(true); });
    FramePipeline road(cam, thread, false);
    Feed(road, Frame(Scene::Plain, 0));
    Feed(road, Frame(Scene::Right, 1));
    EXPECT_FALSE(road.Motion());
    EXPECT_FALSE(cam.TripwireActive.load());
    EXPECT_TRUE(alarms.motion.empty());
    Feed(road, Frame(Scene::Left, 2));
    EXPECT_TRUE(road.Motion());
    EXPECT_TRUE(cam.TripwireActive.load());
    EXPECT_EQ(alarms.motion.size(), 1u);
    // Recorded as a motion frame, preceded by the two buffered frames.
    EXPECT_EQ(RecordedBytes().size(), 2u);
}

// A wire crossed on frames 1 to 5 and again on frame 9 is two crossings.
TEST_F(FramePipelineTest, ACrossingLastingSeveralFramesCountsOnce) {
    twebcam& cam =
        Camera(vdl::engine::kModeMonitor, [](twebcamsettings& r) { r.SetCountTripwire(true); });
    FramePipeline road(cam, thread, false);
    int crossings = 0;
    road.SetTripwireCrossingSink([&] { ++crossings; });
    const Scene scenes[] = {Scene::Plain, Scene::Left, Scene::Plain, Scene::Left, Scene::Plain,
                            Scene::Left,  Scene::Left, Scene::Left,  Scene::Left, Scene::Plain};
    for (int i = 0; i < 10; ++i) Feed(road, Frame(scenes[i], i));
    EXPECT_EQ(crossings, 2);
    // Counting alone is no motion.
    EXPECT_TRUE(alarms.motion.empty());
}

// ---- What is shown, recorded and kept as the last picture ---------------------------------

TEST_F(FramePipelineTest, SonyStreamHeadersAreStrippedBeforeDecodingAndRecording) {
    twebcam& cam = Camera(vdl::engine::kModeRecordAll,
                          [](twebcamsettings& r) { r.SetModelName("SoNy SNC-RZ30"); });
    FramePipeline road(cam, thread, false);
    const Bytes clean = Frame(Scene::Plain, 1);
    const std::string header = "MJPG" + std::string(44, '\x01');
    // One block before the picture and one inside it, after its comment segment.
    Bytes received(header.begin(), header.end());
    received.insert(received.end(), clean.begin(), clean.begin() + 13);
    received.insert(received.end(), header.begin(), header.end());
    received.insert(received.end(), clean.begin() + 13, clean.end());

    Feed(road, received);
    ASSERT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(*host.frames[0].bytes, clean);
    EXPECT_EQ(RecordedBytes(), std::vector<Bytes>{clean});
    EXPECT_EQ(FileBytes(LastPic()), clean);
}

// Without a caption meant for it, lastpic.jpg is the received frame byte for byte; with one
// it carries the caption on a picture of the frame's own size.
TEST_F(FramePipelineTest, LastPictureIsTheReceivedFrameUnlessItGetsTheCaption) {
    struct Case {
        bool caption_on;
        bool in_last_picture;
        bool unchanged;
    };
    const Case cases[] = {
        {false, false, true}, {true, false, true}, {false, true, true}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.caption_on) + std::to_string(c.in_last_picture));
        vdl::engine::tcaptionsettingsrec caption;
        caption.SetCaptionOn(c.caption_on);
        caption.SetWriteToLastPic(c.in_last_picture);
        caption.SetTemplate("<CAMNAME> <SHORTDATE>");
        caption.SetFontSize(14);
        caption.SetFontColor(0x0000FF);
        caption.SetTransparent(false);
        caption.SetBackgroundColor(0x000000);
        host.context.CaptionSettings.Set(caption);

        twebcam& cam = Camera(vdl::engine::kModeMonitor);
        FramePipeline road(cam, thread, false);
        const Bytes frame = Frame(Scene::Plain, 7);
        Feed(road, frame);
        const Bytes written = FileBytes(LastPic());
        EXPECT_EQ(written == frame, c.unchanged);
        const QImage picture = vdl::platform::DecodeJpeg(written);
        EXPECT_EQ(picture.size(), QSize(kW, kH));
        camera->Stop();
    }
}

TEST_F(FramePipelineTest, FrameEventCarriesThePreviousFramesLastPicturePath) {
    twebcam& cam = Camera(vdl::engine::kModeMonitor);
    FramePipeline road(cam, thread, false);
    Feed(road, Frame(Scene::Plain, 0));
    Feed(road, Frame(Scene::Plain, 1));
    ASSERT_EQ(host.frames.size(), 2u);
    EXPECT_EQ(host.frames[0].last_picture_path, "");
    EXPECT_EQ(host.frames[1].last_picture_path, cam.CameraFolder() + "lastpic.jpg");
    EXPECT_EQ(host.frames[1].picture.size(), QSize(kW / 4, kH / 4));
    EXPECT_EQ(host.frames[1].index, 0);
    EXPECT_GT(cam.LastFrameTime.load(), 0);
    EXPECT_TRUE(cam.Alive.load());
    // The event hands the received bytes on, and the manager keeps them as the last frame.
    EXPECT_EQ(*cam.LastFrame(), Frame(Scene::Plain, 1));
}

// While the patrol moves the camera its frames are shown and recorded, but raise nothing.
TEST_F(FramePipelineTest, PatrolMoveShowsAndRecordsWithoutAlarm) {
    for (int mode : {vdl::engine::kModeMotion, vdl::engine::kModeNoMotion}) {
        SCOPED_TRACE(mode);
        twebcam& cam = Camera(mode, [&](twebcamsettings& r) {
            r.SetName("Patrol" + std::to_string(mode));
            r.SetPreAlarmSeconds(0);
        });
        cam.PatrolMoving = true;
        FramePipeline road(cam, thread, false);
        const Scene scenes[] = {Scene::Plain, Scene::Left,  Scene::Plain,
                                Scene::Plain, Scene::Plain, Scene::Plain};
        for (int i = 0; i < 6; ++i) Feed(road, Frame(scenes[i], i));
        EXPECT_EQ(host.frames.size(), 6u);
        EXPECT_FALSE(RecordedBytes().empty());
        EXPECT_TRUE(alarms.motion.empty());
        host.frames.clear();
        camera->Stop();
    }
}

// A frame that does not decode is dropped whole; the next frame is compared with the last
// good one and goes on normally.
TEST_F(FramePipelineTest, UndecodableFrameIsSwallowed) {
    twebcam& cam = Camera(vdl::engine::kModeRecordAll,
                          [](twebcamsettings& r) { r.SetPatrolPauseOnMotion(1); });
    FramePipeline road(cam, thread, false);
    Feed(road, Frame(Scene::Plain, 0));
    Bytes broken = Frame(Scene::Left, 1);
    broken.resize(broken.size() / 3);
    broken.insert(broken.end(), 200, 0x00);
    Feed(road, broken);
    Feed(road, Bytes{0xFF, 0xD8, 0xFF});
    Feed(road, Bytes{});
    EXPECT_EQ(host.frames.size(), 1u);
    Feed(road, Frame(Scene::Left, 2));
    EXPECT_TRUE(road.Motion());
    EXPECT_EQ(host.frames.size(), 2u);
    EXPECT_EQ(RecordedBytes(), (std::vector<Bytes>{Frame(Scene::Plain, 0), Frame(Scene::Left, 2)}));
    EXPECT_EQ(FileBytes(LastPic()), Frame(Scene::Left, 2));
}

// A recording that cannot be written and a caption that cannot be made cost only what they
// touch: the frame is still shown, lastpic.jpg still written, the alarm still raised, and
// the next frame records again.
TEST_F(FramePipelineTest, FailedRecordingOrCaptionLeavesTheRestOfTheDelivery) {
    vdl::engine::tcaptionsettingsrec caption;
    caption.SetCaptionOn(true);
    caption.SetWriteToLastPic(true);
    caption.SetTemplate("<CAMNAME");  // no closing bracket
    host.context.CaptionSettings.Set(caption);
    twebcam& cam =
        Camera(vdl::engine::kModeMotion, [](twebcamsettings& r) { r.SetPreAlarmSeconds(0); });
    FramePipeline road(cam, thread, false);
    Feed(road, Frame(Scene::Plain, 0));
    // A folder where the hour file should go: the writer cannot create it.
    const fs::path hour_file = cam.Writer().HourFileName();
    fs::create_directories(hour_file);
    Feed(road, Frame(Scene::Left, 1));
    EXPECT_EQ(host.frames.size(), 2u);
    EXPECT_EQ(alarms.motion.size(), 1u);
    EXPECT_EQ(FileBytes(LastPic()), Frame(Scene::Left, 1));
    fs::remove(hour_file);
    Feed(road, Frame(Scene::Plain, 2));
    EXPECT_EQ(RecordedBytes(), std::vector<Bytes>{Frame(Scene::Plain, 2)});
    EXPECT_EQ(alarms.motion.size(), 2u);
}

// The comparison takes the camera's own motion values, never the program-wide record that
// every camera thread would otherwise overwrite; that record follows the selected camera.
TEST_F(FramePipelineTest, ComparisonUsesTheCamerasOwnMotionSettings) {
    struct Case {
        std::int32_t threshold;  // of the camera; 0 = the default 5
        bool selected;
        bool motion;
    };
    // The corner change makes 25 changed cells: motion at 5 (20 cells), none at 25 (100).
    const Case cases[] = {{0, true, true}, {25, true, false}, {25, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        vdl::analysis::tmotionsettingsrec shared = vdl::analysis::tmotionsettingsrec::Defaults();
        shared.SetThreshold(c.threshold == 0 ? 25 : 1);  // the opposite of the camera's
        host.context.MotionSettings.Set(shared);
        host.context.CurrentCamera = c.selected ? 1 : 2;
        twebcam& cam = Camera(vdl::engine::kModeMotion, [&](twebcamsettings& r) {
            r.SetName("Cam" + std::to_string(c.threshold) + (c.selected ? "s" : ""));
            r.SetMotionSettings({0, c.threshold, 0});
        });
        FramePipeline road(cam, thread, false);
        Feed(road, Frame(Scene::Plain, 0));
        Feed(road, Frame(Scene::Corner, 1));
        EXPECT_EQ(road.Motion(), c.motion);
        EXPECT_EQ(cam.Motion().HighlightBlockSize.load(), 8);
        const auto shown = host.context.MotionSettings.Get();
        if (c.selected) {
            EXPECT_EQ(shown->Threshold(), c.threshold == 0 ? 5 : c.threshold);
        } else {
            EXPECT_EQ(shown->Threshold(), shared.Threshold());
        }
        camera->Stop();
    }
}

// ---- Port mode ----------------------------------------------------------------------------

// A main-thread hand-off for one worker: the worker posts and waits, the test thread serves.
class HandOff {
  public:
    void Post(const std::function<void()>& fn) {
        std::unique_lock lock(mu_);
        pending_ = &fn;
        done_ = false;
        cv_.notify_all();
        cv_.wait(lock, [&] { return done_; });
    }
    bool Serve() {
        std::unique_lock lock(mu_);
        if (!cv_.wait_for(lock, 1ms, [&] { return pending_ != nullptr; })) return false;
        const std::function<void()>* fn = pending_;
        pending_ = nullptr;
        lock.unlock();
        (*fn)();
        lock.lock();
        done_ = true;
        cv_.notify_all();
        return true;
    }

  private:
    std::mutex mu_;
    std::condition_variable cv_;
    const std::function<void()>* pending_ = nullptr;
    bool done_ = false;
};

// The preview thread feeds the buffer while the alarm-recording thread's deliveries empty it
// on the main thread: no frame is lost or torn. Each preview frame reaches the recording
// twice (from the buffer and as itself, as the open window records every frame).
TEST_F(FramePipelineTest, PreviewFeedsTheBufferWhileAnotherDeliveryEmptiesIt) {
    twebcam& cam = Camera(vdl::engine::kModeMotion);
    cam.StartPostAlarmTimer();  // the window is open: every delivery flushes
    ASSERT_TRUE(cam.ShouldRecordFrame());
    ASSERT_NE(cam.Prebuffer(), nullptr);

    constexpr int kPreview = 30;
    constexpr int kMain = 30;
    std::vector<Bytes> preview_frames;
    for (int i = 0; i < kPreview; ++i) preview_frames.push_back(Frame(Scene::Plain, 100 + i));

    HandOff hand_off;
    FakeThread preview_thread;
    preview_thread.hand_off = [&](const std::function<void()>& fn) { hand_off.Post(fn); };
    FramePipeline preview(cam, preview_thread, false);
    FramePipeline recording(cam, thread, true);

    std::atomic<bool> finished{false};
    std::thread worker([&] {
        for (Bytes f : preview_frames) preview.PassJpegFrame(f);
        finished = true;
    });
    int main_frames = 0;
    while (!finished || main_frames < kMain) {
        hand_off.Serve();
        if (main_frames < kMain) {
            Bytes f = Frame(Scene::Plain, main_frames);
            recording.AnalyseJpegFrame(f);
            ++main_frames;
        }
    }
    worker.join();

    const auto recorded = RecordedBytes();
    EXPECT_EQ(recorded.size() + static_cast<std::size_t>(cam.Prebuffer()->Count()),
              static_cast<std::size_t>(2 * kPreview + kMain));
    for (const Bytes& f : preview_frames) {
        const auto n = std::count(recorded.begin(), recorded.end(), f);
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 2);
    }
    EXPECT_TRUE(alarms.motion.empty());
}

// A preview frame is shown without analysis and buffered; nothing is shown while an alarm
// recording runs.
TEST_F(FramePipelineTest, PreviewRoadShowsAndBuffersWithoutAnalysis) {
    twebcam& cam = Camera(vdl::engine::kModeMotion);
    FramePipeline preview(cam, thread, false);
    Bytes a = Frame(Scene::Plain, 0);
    Bytes b = Frame(Scene::Left, 1);
    preview.PassJpegFrame(a);
    preview.PassJpegFrame(b);
    EXPECT_TRUE(a.empty());
    EXPECT_FALSE(preview.Motion());
    EXPECT_EQ(host.frames.size(), 2u);
    EXPECT_EQ(cam.Prebuffer()->Count(), 2);
    cam.AlarmRecording = true;
    Bytes c = Frame(Scene::Plain, 2);
    preview.PassJpegFrame(c);
    EXPECT_EQ(host.frames.size(), 2u);
    EXPECT_EQ(cam.Prebuffer()->Count(), 2);
    cam.AlarmRecording = false;
}

// The alarm-recording thread compares nothing: every frame is motion, recorded after the
// buffered frames.
TEST_F(FramePipelineTest, AlarmRecordingThreadRecordsEveryFrameAfterTheBuffer) {
    twebcam& cam = Camera(vdl::engine::kModeMotion);
    cam.Prebuffer()->Add(Frame(Scene::Plain, 0));
    cam.AlarmRecording = true;
    FramePipeline road(cam, thread, true);
    Feed(road, Frame(Scene::Plain, 1));
    Feed(road, Frame(Scene::Plain, 2));
    EXPECT_TRUE(road.Motion());
    EXPECT_EQ(RecordedBytes(), (std::vector<Bytes>{Frame(Scene::Plain, 0), Frame(Scene::Plain, 1),
                                                   Frame(Scene::Plain, 2)}));
    // Every frame is motion to the alarm manager, which decides itself what to raise.
    EXPECT_EQ(alarms.motion, (std::vector<int>{0, 0}));
    cam.AlarmRecording = false;
}

// ---- Bitmap road --------------------------------------------------------------------------

TEST_F(FramePipelineTest, BitmapRoadComparesRecordsAndWritesEveryThirtiethLastPicture) {
    twebcam& cam = Camera(vdl::engine::kModeMotion);
    FramePipeline road(cam, thread, false);
    road.SetBitmapFrameCounter(FramePipeline::kBitmapLastPictureEvery);

    auto feed = [&](Scene scene) {
        clock.Advance(1s);
        Bytes bmp = Bmp(scene);
        road.AnalyseBitmapFrame(bmp);
        EXPECT_TRUE(bmp.empty());
    };
    feed(Scene::Plain);  // buffered: no comparison needed for the feed
    ASSERT_TRUE(fs::exists(LastPic()));
    fs::remove(LastPic());
    feed(Scene::Plain);
    EXPECT_FALSE(road.Motion());
    EXPECT_EQ(cam.Prebuffer()->Count(), 2);
    feed(Scene::Left);
    EXPECT_TRUE(road.Motion());
    EXPECT_TRUE(cam.MotionMarker.load());
    EXPECT_EQ(alarms.motion.size(), 1u);
    ASSERT_EQ(host.frames.size(), 3u);
    EXPECT_TRUE(host.bitmap_frames);
    EXPECT_EQ(host.frames[2].picture.size(), QSize(kW / 4, kH / 4));

    const auto recorded = RecordedBytes();
    ASSERT_EQ(recorded.size(), 3u);
    for (const Bytes& r : recorded) EXPECT_EQ(vdl::platform::DecodeJpeg(r).size(), QSize(kW, kH));
    // The frame's one compression, shared by the recording and the frame event.
    EXPECT_EQ(recorded[2], *host.frames[2].decoded->Get());

    for (int i = 3; i < 30; ++i) feed(Scene::Left);
    EXPECT_FALSE(fs::exists(LastPic()));
    feed(Scene::Left);
    EXPECT_TRUE(fs::exists(LastPic()));
}

// Pictures that arrive decoded are compressed only for what uses the bytes: the recording of
// the bitmap road and lastpic.jpg on every 30th frame; the rest go on as quarter pictures.
TEST_F(FramePipelineTest, DecodedRoadsCompressOnlyTheFramesWhoseBytesAreUsed) {
    using Road = FramePipeline::DecodedRoad;
    struct Case {
        const char* what;
        Road road;
        int mode;
        std::size_t recorded;
    };
    const Case cases[] = {
        {"getter, recording all (its packets are the recording)", Road::kGetter,
         vdl::engine::kModeRecordAll, 0},
        {"player, recording all", Road::kBitmap, vdl::engine::kModeRecordAll, 31},
        {"player, only watched", Road::kBitmap, vdl::engine::kModeMonitor, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (camera) camera->Stop();
        camera.reset();
        host.frames.clear();
        host.bitmap_frames = false;
        base = Temp() / ("cams" + std::to_string(&c - cases));  // a recording of its own
        fs::create_directories(base);
        twebcam& cam = Camera(c.mode);
        FramePipeline road(cam, thread, false);
        road.SetBitmapFrameCounter(0);
        for (int i = 1; i <= 31; ++i) {
            clock.Advance(1s);
            road.AnalyseDecodedFrame(
                vdl::engine::streams::DecodedFrame(SceneImage(i % 2 ? Scene::Left : Scene::Plain)),
                c.road);
            if (i == 29) {
                EXPECT_FALSE(fs::exists(LastPic()));
            }
        }
        ASSERT_EQ(host.frames.size(), 31u);
        EXPECT_EQ(host.bitmap_frames, c.road == Road::kBitmap);
        for (std::size_t i = 0; i < host.frames.size(); ++i) {
            const CameraFrame& f = host.frames[i];
            ASSERT_TRUE(f.decoded) << i;
            EXPECT_EQ(f.bytes, nullptr) << i;
            EXPECT_EQ(f.picture.size(), QSize(kW / 4, kH / 4)) << i;
            EXPECT_EQ(f.decoded->Frame().Size(), QSize(kW, kH)) << i;
            const bool used = c.recorded > 0 || i == 29;
            EXPECT_EQ(f.decoded->Compressed(), used) << i;
        }
        // lastpic.jpg is the 30th frame's one compression.
        EXPECT_EQ(FileBytes(LastPic()), *host.frames[29].decoded->Get());
        const auto recorded = RecordedBytes();
        ASSERT_EQ(recorded.size(), c.recorded);
        for (std::size_t i = 0; i < recorded.size(); ++i) {
            EXPECT_EQ(recorded[i], *host.frames[i].decoded->Get()) << i;
        }
    }
}

// A control's picture (types 6 and 11) or a capture device's takes the bitmap road decoded in
// memory, without the BMP file it used to be handed over as: the hour file, lastpic.jpg, the
// pre-alarm frames and the motion found are byte for byte what that BMP file's road made of
// the same decoded frames of a moving stream.
TEST_F(FramePipelineTest, PicturesInMemoryRecordAsTheirBitmapFilesDid) {
    const auto frames =
        vdl::engine::testkit::DecodeClip(vdl::engine::testkit::MovingClip(Temp(), 320, 240, 34));
    ASSERT_EQ(frames.size(), 34u);
    struct Result {
        std::vector<Recorded> recorded;
        Bytes lastpic;
        std::vector<std::int32_t> motion;
        std::vector<int> alarms;
    };
    const auto run = [&](const char* name, bool as_file) {
        SCOPED_TRACE(name);
        if (camera) camera->Stop();
        camera.reset();
        host.frames.clear();
        alarms.motion.clear();
        base = Temp() / name;
        fs::create_directories(base);
        twebcam& cam = Camera(vdl::engine::kModeMotion);
        FramePipeline road(cam, thread, false);
        road.SetBitmapFrameCounter(FramePipeline::kBitmapLastPictureEvery);
        const double start = Now();  // the second run starts later: times from each start
        Result out;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // A still scene longer than the post-alarm time between two moving ones: frames
            // that reach the hour file through the pre-alarm buffer.
            const auto& frame = frames[i < 10 || i >= 26 ? i : 9];
            clock.Advance(1s);
            if (as_file) {
                // What the control's picture operation handed over: the BMP of the picture.
                Bytes bmp = vdl::platform::WriteBmp(frame.Full());
                road.AnalyseBitmapFrame(bmp);
            } else {
                road.AnalyseBitmapPicture(frame);
            }
            if (i == 0) out.lastpic = FileBytes(LastPic());
        }
        out.lastpic.insert(out.lastpic.end(), 0xff);  // a separator between the two files
        const Bytes last = FileBytes(LastPic());
        out.lastpic.insert(out.lastpic.end(), last.begin(), last.end());
        for (const auto& f : host.frames) out.motion.push_back(f.motion_level);
        out.alarms = alarms.motion;
        out.recorded = Recording();
        for (auto& r : out.recorded) r.time -= start;
        return out;
    };
    const Result file = run("bmp", true);
    const Result memory = run("memory", false);
    ASSERT_GT(file.recorded.size(), 4u);
    ASSERT_EQ(memory.recorded.size(), file.recorded.size());
    for (std::size_t i = 0; i < file.recorded.size(); ++i) {
        EXPECT_EQ(memory.recorded[i].bytes, file.recorded[i].bytes) << i;
        EXPECT_NEAR(memory.recorded[i].time, file.recorded[i].time, 1e-9) << i;
    }
    EXPECT_EQ(memory.lastpic, file.lastpic);
    EXPECT_EQ(memory.motion, file.motion);
    EXPECT_EQ(memory.alarms, file.alarms);
}

TEST_F(FramePipelineTest, DecodedRoadComparesTheQuarterPicturesOfFramesOfOneSize) {
    twebcam& cam = Camera(vdl::engine::kModeMotion);
    FramePipeline road(cam, thread, false);
    const auto feed = [&](const QImage& picture) {
        clock.Advance(1s);
        road.AnalyseDecodedFrame(vdl::engine::streams::DecodedFrame(picture),
                                 FramePipeline::DecodedRoad::kGetter);
        return road.Motion();
    };
    EXPECT_FALSE(feed(SceneImage(Scene::Plain)));  // nothing to compare with yet
    EXPECT_FALSE(feed(SceneImage(Scene::Plain)));
    EXPECT_TRUE(feed(SceneImage(Scene::Left)));
    EXPECT_EQ(alarms.motion.size(), 1u);
    // Another size is another scene: not compared, whatever it shows.
    EXPECT_FALSE(feed(SceneImage(Scene::Right).copy(0, 0, kW - 1, kH)));
    EXPECT_EQ(alarms.motion.size(), 1u);
}

// A delivery step that throws loses its frame; the first failure of each run goes to the
// error log with the camera's name, the ones after it do not until a frame goes through.
TEST_F(FramePipelineTest, DeliveryFailuresAreLoggedOncePerRun) {
    host.context.ErrorLog.SetFileName((Temp() / "virheet.log").string());
    host.context.ErrorLog.Enabled = 1;
    twebcam& cam = Camera(vdl::engine::kModeRecordAll);
    FramePipeline road(cam, thread, false);
    struct Step {
        int failures;  // frames in a row whose frame event throws
        int lines;     // log lines after them
    };
    const Step steps[] = {{0, 0}, {1, 1}, {0, 1}, {3, 2}, {0, 2}, {0, 2}, {2, 3}};
    int n = 0;
    for (const Step& s : steps) {
        host.fail_next = s.failures;
        for (int i = 0; i < std::max(1, s.failures); ++i) Feed(road, Frame(Scene::Plain, ++n));
        const auto text = FileBytes(Temp() / "virheet.log");
        const std::string log(text.begin(), text.end());
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), s.lines) << "after frame " << n;
        if (s.lines > 0) {
            EXPECT_NE(log.find("Piha > näkymä ei ota kuvaa"), std::string::npos) << log;
        }
    }
}

TEST_F(FramePipelineTest, BitmapRoadDropsWhatIsNotABitmap) {
    twebcam& cam = Camera(vdl::engine::kModeRecordAll);
    FramePipeline road(cam, thread, false);
    Bytes junk = {'B', 'M', 1, 2, 3};
    road.AnalyseBitmapFrame(junk);
    EXPECT_TRUE(host.frames.empty());
    Bytes bmp = Bmp(Scene::Plain);
    road.AnalyseBitmapFrame(bmp);
    EXPECT_EQ(host.frames.size(), 1u);
    EXPECT_EQ(RecordedBytes().size(), 1u);
}

// ---- Pacing -------------------------------------------------------------------------------

TEST_F(FramePipelineTest, PaceFrameParksThenWaitsThePacingDelay) {
    struct Case {
        std::int32_t connection_type;
        bool auto_tune_off;
        std::int32_t pacing_delay;
        std::int32_t frame_pause;
        std::int32_t extra;
        int suspends;
        std::vector<std::chrono::milliseconds> waits;
    };
    const Case cases[] = {
        {0, false, 200, 50, 0, 1, {200ms}}, {0, false, 20, 50, 10, 1, {60ms}},
        {0, false, 0, 0, 0, 1, {0ms}},  // one pass of the loop even without a delay
        {3, false, 100, 0, 0, 0, {100ms}},  {0, true, 200, 50, 10, 1, {60ms}},
        {0, true, 200, 0, 0, 1, {}},        {0, true, 200, -50, 10, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.connection_type) + " " + std::to_string(c.auto_tune_off) +
                     " " + std::to_string(c.pacing_delay) + " " + std::to_string(c.frame_pause));
        host.context.Config.SetNoAutoTune(c.auto_tune_off ? 1 : 0);
        host.context.Config.SetGlobalFramePause(c.extra);
        host.context.PublishPacingSettings();
        host.context.PacingDelay = c.pacing_delay;
        twebcam& cam = Camera(vdl::engine::kModeMonitor, [&](twebcamsettings& r) {
            r.SetConnectionType(c.connection_type);
            r.SetFramePause(c.frame_pause);
        });
        FakeThread t;
        FramePipeline road(cam, t, false);
        cam.Alive = false;
        road.PaceFrame();
        EXPECT_TRUE(cam.Alive.load());
        EXPECT_EQ(t.suspends, c.suspends);
        EXPECT_EQ(t.waits, c.waits);
        camera->Stop();
    }
}

// The main thread's turn that serves a frame gives its thread a pass: the next park returns
// at once, unless something held the sweeps (a start-all or stop-all, the kick off) at the
// serving or since. A pass serves one park only.
TEST_F(FramePipelineTest, ServedFrameLetsTheNextParkGoOnUnlessTheSweepsAreHeld) {
    struct Case {
        const char* what;
        bool kick_on;
        bool held_while_served;
        bool held_after_served;  // held between the serving and the park
        bool released_before_park;
        bool decodes;
        int suspends;
    };
    const Case cases[] = {
        {"sweeps free", true, false, false, false, true, 0},
        {"start-all running as the frame is served", true, true, false, false, true, 1},
        {"start-all begun before the park", true, false, true, false, true, 1},
        {"start-all begun and ended before the park", true, false, true, true, true, 1},
        {"kick off", false, false, false, false, true, 1},
        {"frame never served", true, false, false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vdl::engine::KickRequest& kick = host.context.Kick;
        kick.SetEnabled(c.kick_on);
        twebcam& cam = Camera(vdl::engine::kModeMonitor);
        FakeThread t;
        FramePipeline road(cam, t, false);
        if (c.held_while_served) kick.Hold();
        Bytes f = c.decodes ? Frame(Scene::Plain, 0) : Bytes{0xFF, 0xD8, 0x00};
        road.AnalyseJpegFrame(f);
        if (c.held_while_served) kick.Release();
        if (c.held_after_served) kick.Hold();
        if (c.released_before_park) kick.Release();
        road.PaceFrame();
        EXPECT_EQ(t.suspends, c.suspends);
        EXPECT_EQ(road.ParksWaited(), static_cast<std::uint64_t>(c.suspends));
        EXPECT_EQ(road.ParksPassed(), static_cast<std::uint64_t>(1 - c.suspends));
        // The pass is used up: with no frame served since, the next park waits for the kick.
        road.PaceFrame();
        EXPECT_EQ(t.suspends, c.suspends + 1);
        if (c.held_after_served && !c.released_before_park) kick.Release();
        camera->Stop();
    }
    host.context.Kick.SetEnabled(false);
}

TEST_F(FramePipelineTest, PaceFrameStopsAfterGiveUpOrTerminate) {
    twebcam& cam = Camera(vdl::engine::kModeMonitor);
    for (int which = 0; which < 2; ++which) {
        FakeThread t;
        (which == 0 ? t.give_up : t.terminated) = true;
        FramePipeline road(cam, t, false);
        road.PaceFrame();
        EXPECT_EQ(t.suspends, 1);
        EXPECT_TRUE(t.waits.empty());
    }
    // A terminated thread analyses nothing.
    FakeThread t;
    t.terminated = true;
    FramePipeline road(cam, t, false);
    Bytes f = Frame(Scene::Plain, 0);
    road.AnalyseJpegFrame(f);
    EXPECT_TRUE(host.frames.empty());
}

}  // namespace
