// The mailbox, the slave player's seek and step, and the player's side of synchronised
// playback, on real hour files, with the slaves polled from the player's wait as their timers
// would be.
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "recordings/sync/dronecontroller.h"
#include "recordings/sync/slavemaster.h"
#include "recordings/tests/playerfixtures.h"
#include "testing/temphome.h"

namespace vdl::rec {
namespace {

namespace fs = std::filesystem;
using namespace testkit;

const double kHour = rk::Stamp(2026, 3, 5, 10, 0, 0);
constexpr double kSecond = 1.0 / 86400;

double At(int minute, int second) {
    return rk::Stamp(2026, 3, 5, 10, minute, second);
}
// Frames of one stamp are told apart by milliseconds: times are compared to the second.
constexpr double kTolerance = kSecond / 2;

TEST(Mailbox, FlagsAreHandedOutInOrderUntil254) {
    tefnsystem m;
    for (int n = 1; n <= 254; ++n) ASSERT_EQ(m.AllocFlag(), n);
    try {
        m.AllocFlag();
        ADD_FAILURE() << "a 255th flag";
    } catch (const platform::VdlError& e) {
        EXPECT_STREQ(e.what(), kOutOfFlags);
    }
    EXPECT_THROW(m.SetFlag(0), platform::VdlError);
    EXPECT_THROW(m.SetFlag(255), platform::VdlError);

    tefnmsgrec r;
    r.command = kSeekToTime;
    r.request_time = 3.5;
    r.serial = 7;
    m.PostRecord(r, 9);
    EXPECT_TRUE(m.FlagIsSet(9));
    const tefnmsgrec got = m.TakeRecord(9);
    EXPECT_FALSE(m.FlagIsSet(9));
    EXPECT_EQ(got.command, kSeekToTime);
    EXPECT_EQ(got.request_time, 3.5);
    EXPECT_EQ(got.serial, 7u);

    tefnsystem fresh;
    const ReaderChannels c = AllocateReaderChannels(fresh);
    EXPECT_EQ(c.request, (std::array<int, 4>{1, 3, 5, 7}));
    EXPECT_EQ(c.reply, (std::array<int, 4>{2, 4, 6, 8}));
}

struct FakeDroneView final : DroneView {
    std::vector<QImage> shown;
    std::string label;
    bool hidden = false;
    void ShowPicture(const QImage& p) override { shown.push_back(p); }
    void SetLabel(const std::string& t) override { label = t; }
    void HideWindow() override { hidden = true; }
};

class SlavesTest : public ::testing::Test {
  protected:
    fs::path Folder(const std::string& camera) {
        const fs::path p = dir_.path() / camera;
        fs::create_directories(p);
        return p;
    }
    // An hour file of the camera: a frame every `step` seconds for the whole hour.
    std::vector<ClipFrame> Hour(const std::string& camera, int step, int offset = 0) {
        std::vector<ClipFrame> frames;
        std::string bytes;
        for (int s = offset; s < 3600; s += step) {
            ClipFrame f;
            f.jpeg = ColourJpeg(s / step, {16, 16});
            f.time = At(s / 60, s % 60);
            bytes += rk::MjpgRecord(rk::AsString(f.jpeg), rec::TimestampText(f.time));
            frames.push_back(std::move(f));
        }
        rk::WriteFile(Folder(camera) / "2026030510.mjpg", bytes);
        return frames;
    }
    DroneController& Drone(int place, const std::string& camera, DroneTools tools = {}) {
        views_[place] = std::make_unique<FakeDroneView>();
        drones_[place] = std::make_unique<DroneController>(
            *views_[place], mailbox_, channels_.reply[static_cast<std::size_t>(place - 1)],
            channels_.request[static_cast<std::size_t>(place - 1)],
            camera.empty() ? std::string() : Folder(camera).string(), std::move(tools));
        return *drones_[place];
    }
    // The reply of drone `place` to one request.
    tefnmsgrec Ask(int place, std::uint8_t command, double time) {
        tefnmsgrec r;
        r.command = command;
        r.request_time = time;
        mailbox_.PostRecord(r, channels_.request[static_cast<std::size_t>(place - 1)]);
        drones_[place]->msgtimerTimer();
        return mailbox_.TakeRecord(channels_.reply[static_cast<std::size_t>(place - 1)]);
    }
    SlaveMaster::Hooks Hooks() {
        SlaveMaster::Hooks h;
        h.create = [this](int place, int camera) {
            created_.push_back(place);
            Drone(place, "cam" + std::to_string(camera));
        };
        h.destroy = [this](int place) { destroyed_.push_back(place); };
        h.pump = [this] {
            for (auto& [place, drone] : drones_)
                if (!silent_.count(place)) drone->msgtimerTimer();
        };
        h.closing = [this] { return closing_; };
        return h;
    }

    vdl::testing::TempDir dir_;
    tefnsystem mailbox_;
    ReaderChannels channels_ = AllocateReaderChannels(mailbox_);
    std::map<int, std::unique_ptr<FakeDroneView>> views_;
    std::map<int, std::unique_ptr<DroneController>> drones_;
    std::set<int> silent_;
    std::vector<int> created_, destroyed_;
    bool closing_ = false;
};

// The seek cases of a slave: the reply is the time of the first frame after the requested time,
// and the frame read ahead (shown by the next step) the last one not after it.
TEST_F(SlavesTest, ASlaveSeeksToTheFrameAtTheTime) {
    const auto frames = Hour("cam1", 5);
    auto& d = Drone(1, "cam1");
    struct Case {
        double t;
        double reply;
        double prepared;
        std::uint8_t status;
    };
    const Case cases[] = {
        {At(30, 2), At(30, 5), At(30, 0), kStatusDone},      // by percent probes
        {At(0, 1), At(0, 5), At(0, 0), kStatusDone},         // before the second frame: the start
        {At(0, 32), At(0, 35), At(0, 30), kStatusDone},      // in the first minute
        {At(59, 30), At(59, 35), At(59, 30), kStatusDone},   // the last minute
        {At(59, 58), 0, 0, kStatusNotFound},                 // after the last frame
        {At(45, 0), At(45, 5), At(45, 0), kStatusDone},      // exactly on a frame
        {kHour + 1.0 / 24 + kSecond, 0, 0, kStatusNoFile},   // the next hour has no file
    };
    for (const auto& c : cases) {
        const tefnmsgrec r = Ask(1, kSeekToTime, c.t);
        EXPECT_EQ(r.status, c.status) << rec::TimestampText(c.t);
        EXPECT_NEAR(r.reply_time, c.reply, kTolerance) << rec::TimestampText(c.t);
        if (c.status == kStatusNoFile) {
            EXPECT_EQ(views_[1]->label, kNoRecordingsAtTime);
            continue;
        }
        if (c.status == kStatusNotFound) {
            EXPECT_EQ(views_[1]->label, kFrameNotFound);
            EXPECT_EQ(d.Probes(), 41);
            continue;
        }
        EXPECT_NEAR(d.PreparedTime(), c.prepared, kTolerance) << rec::TimestampText(c.t);
        EXPECT_LE(d.Probes(), 40);
    }
    // The first-minute seek needs no probes at all.
    Ask(1, kSeekToTime, At(0, 32));
    EXPECT_EQ(d.Probes(), 0);

    // A step shows the frame read ahead and answers the time of the next one.
    Ask(1, kSeekToTime, At(30, 2));
    const tefnmsgrec step = Ask(1, kShowNextFrame, At(30, 5));
    ASSERT_EQ(views_[1]->shown.size(), 1u);
    EXPECT_EQ(views_[1]->shown[0], Decoded(frames[360]));
    EXPECT_EQ(views_[1]->label, FrameTimeText(At(30, 0)));
    EXPECT_NEAR(step.reply_time, At(30, 5), kTolerance);
}

// Files the probes cannot use: every frame at one time, times that never reach the target;
// the slave still answers.
TEST_F(SlavesTest, FilesWithoutUsableTimesStillGetAnAnswer) {
    std::string same;
    for (int i = 0; i < 50; ++i)
        same += rk::MjpgRecord(rk::AsString(ColourJpeg(i, {16, 16})), rec::TimestampText(At(10, 0)));
    rk::WriteFile(Folder("same") / "2026030510.mjpg", same);
    Drone(1, "same");
    EXPECT_NEAR(Ask(1, kSeekToTime, At(9, 0)).reply_time, At(10, 0), kTolerance);
    const tefnmsgrec after = Ask(1, kSeekToTime, At(20, 0));
    EXPECT_EQ(after.status, kStatusFileEnded);
    EXPECT_EQ(after.reply_time, 0);

    // Two frames at the start, then 200 stuck at 10:00:10, then the last at 10:59:55.
    std::string stuck = rk::MjpgRecord(rk::AsString(ColourJpeg(0, {16, 16})),
                                       rec::TimestampText(At(0, 0))) +
                        rk::MjpgRecord(rk::AsString(ColourJpeg(1, {16, 16})),
                                       rec::TimestampText(At(0, 5)));
    for (int i = 0; i < 200; ++i)
        stuck += rk::MjpgRecord(rk::AsString(ColourJpeg(i, {16, 16})),
                                rec::TimestampText(At(0, 10)));
    stuck += rk::MjpgRecord(rk::AsString(ColourJpeg(9, {16, 16})), rec::TimestampText(At(59, 55)));
    rk::WriteFile(Folder("stuck") / "2026030510.mjpg", stuck);
    auto& d = Drone(2, "stuck");
    const tefnmsgrec lost = Ask(2, kSeekToTime, At(30, 0));
    EXPECT_EQ(lost.status, kStatusNotFound);
    EXPECT_EQ(lost.reply_time, 0);
    EXPECT_EQ(views_[2]->label, kFrameNotFound);
    EXPECT_EQ(d.Probes(), 41);

    // A camera that records encoded video has no .mjpg hour file.
    rk::WriteFile(Folder("fmpg") / "2026030510.fmpg", "x");
    Drone(3, "fmpg");
    EXPECT_EQ(Ask(3, kSeekToTime, At(30, 0)).status, kStatusNoFile);

    // A file that cannot be read: the slave answers, with nothing to show.
    Hour("broken", 5);
    DroneTools tools;
    tools.open_reader = [](const std::string&) -> std::unique_ptr<rec::tmjpgfilereader> {
        throw platform::VdlError("Et voi avata tiedostoa");
    };
    Drone(4, "broken", tools);
    const tefnmsgrec failed = Ask(4, kSeekToTime, At(30, 0));
    EXPECT_EQ(failed.status, kStatusNotFound);
    EXPECT_EQ(failed.reply_time, 0);
}

TEST_F(SlavesTest, AddingSlavesAndTheirPlaces) {
    Hour("cam2", 5);
    Hour("cam3", 5);
    SlaveMaster m(mailbox_, channels_, Hooks());
    EXPECT_EQ(m.AddSlave(1, 1, At(30, 2)), kCameraAlreadyOpen);
    EXPECT_EQ(m.AddSlave(2, 1, At(30, 2)), "");
    EXPECT_EQ(m.AddSlave(2, 1, At(30, 2)), kCameraAlreadyOpen);
    EXPECT_EQ(m.AddSlave(3, 1, At(30, 2)), "");
    EXPECT_EQ(m.AddSlave(4, 1, At(30, 2)), "");  // no recordings: added, nothing to show
    EXPECT_EQ(m.AddSlave(5, 1, At(30, 2)), "");
    EXPECT_EQ(m.AddSlave(6, 1, At(30, 2)), kTooManySlaves);
    EXPECT_EQ(created_, (std::vector<int>{1, 2, 3, 4}));
    // The seek answered the next frame's time and the step showed the frame at the time.
    EXPECT_NEAR(m.NextTime(1), At(30, 5), kTolerance);
    EXPECT_EQ(views_[1]->shown.size(), 1u);
    EXPECT_EQ(m.NextTime(3), 0);
    EXPECT_EQ(views_[3]->label, kNoRecordingsAtTime);

    m.CloseSlaves();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(destroyed_, (std::vector<int>{1, 2, 3, 4}));
    for (int k = 1; k <= 4; ++k) {
        EXPECT_TRUE(drones_[k]->Closed()) << k;
        EXPECT_TRUE(views_[k]->hidden) << k;
    }
}

// The player wins ties, of two slaves the lower place; slaves without a frame are never chosen.
TEST_F(SlavesTest, EarliestNextFrameAndSeekingEverySlave) {
    Hour("cam2", 5);
    Hour("cam4", 5);
    SlaveMaster m(mailbox_, channels_, Hooks());
    m.AddSlave(3, 1, At(30, 2));  // no recordings
    m.AddSlave(2, 1, At(30, 2));
    m.AddSlave(4, 1, At(30, 2));
    m.SyncToTime(At(40, 1));
    // The slave without recordings did not keep the later ones where they were.
    EXPECT_EQ(m.NextTime(1), 0);
    EXPECT_NEAR(m.NextTime(2), At(40, 5), kTolerance);
    EXPECT_NEAR(m.NextTime(3), At(40, 5), kTolerance);
    struct Case {
        double own;
        int k;
    };
    const Case cases[] = {{At(40, 5), 0}, {At(40, 6), 2}, {At(40, 4), 0}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(m.EarliestNextPlayer(c.own), c.k) << c.own;
    m.StepSlave(2);
    EXPECT_NEAR(m.NextTime(2), At(40, 10), kTolerance);
    EXPECT_EQ(m.EarliestNextPlayer(At(40, 6)), 3);
}

// A slave that does not answer counts as time 0 after the limit; a late answer to an earlier
// request is never taken for the answer to the next one; a closing player gives up at once.
TEST_F(SlavesTest, WaitsEndAndLateRepliesAreNotTaken) {
    Hour("cam2", 5);
    Hour("cam3", 5);
    SlaveMaster m(mailbox_, channels_, Hooks(), std::chrono::milliseconds(100));
    m.AddSlave(2, 1, At(30, 2));
    silent_.insert(2);
    m.AddSlave(3, 1, At(30, 2));
    EXPECT_NEAR(m.NextTime(1), At(30, 5), kTolerance);
    EXPECT_EQ(m.NextTime(2), 0);

    silent_.clear();
    bool stale_sent = false;
    SlaveMaster::Hooks h = Hooks();
    auto pump = h.pump;
    h.pump = [&, pump] {
        if (!stale_sent) {
            tefnmsgrec stale;
            stale.reply_time = At(59, 0);
            stale.serial = 999;
            mailbox_.PostRecord(stale, channels_.reply[0]);
            stale_sent = true;
            return;
        }
        pump();
    };
    SlaveMaster late(mailbox_, channels_, h, std::chrono::seconds(30));
    late.AddSlave(2, 1, At(30, 2));
    EXPECT_TRUE(stale_sent);
    EXPECT_NEAR(late.NextTime(1), At(30, 5), kTolerance);

    closing_ = true;
    silent_.insert(1);
    late.StepSlave(1);  // gives up at once: the 30 s limit would fail the test's time-out
    EXPECT_NEAR(late.NextTime(1), At(30, 5), kTolerance);
}

// Synchronised playback through the player: frames of the player and a slave interleaved by
// time, one per tick; when the player's own file ends, no further step is made.
TEST_F(SlavesTest, PlaybackShowsPlayerAndSlaveFramesInTimeOrder) {
    const auto own = WriteClip(Folder("cam1") / "2026030510.mjpg", At(30, 20), 4);  // :20 .. :23
    std::string bytes;
    std::vector<ClipFrame> slave;
    for (int s = 0; s < 3600; s += 2) {
        ClipFrame f;
        f.jpeg = ColourJpeg(100 + s, {16, 16});
        f.time = At((s + 1) / 60, (s + 1) % 60);  // odd seconds
        bytes += rk::MjpgRecord(rk::AsString(f.jpeg), rec::TimestampText(f.time));
        slave.push_back(std::move(f));
    }
    rk::WriteFile(Folder("cam2") / "2026030510.mjpg", bytes);

    FakeView view;
    PlayerController player(view, FileTools());
    SlaveMaster m(mailbox_, channels_, Hooks());
    player.SetSlaves(&m);
    player.PlayFile((Folder("cam1") / "2026030510.mjpg").string(), false, false, 0);
    EXPECT_EQ(view.shown.back(), Decoded(own[0]));
    ASSERT_EQ(m.AddSlave(2, 1, player.CurrentTime()), "");
    EXPECT_EQ(views_[1]->shown.size(), 1u);  // the slave shows its frame at 30:20 (30:19)
    player.playbtnClick();
    std::vector<std::string> order;
    for (int tick = 0; tick < 12; ++tick) {
        const auto p = view.shown.size();
        const auto s = views_[1]->shown.size();
        const double slave_next = drones_[1]->PreparedTime();
        player.slidetimerTimer();
        if (view.shown.size() > p)
            order.push_back("P" + rec::TimestampText(player.CurrentTime()).substr(10));
        if (views_[1]->shown.size() > s)
            order.push_back("S" + rec::TimestampText(slave_next).substr(10));
    }
    // A tie goes to the player; after its last frame nothing more is shown, though the tick
    // goes on until the operator stops it.
    EXPECT_EQ(order, (std::vector<std::string>{"P3021", "S3021", "P3022", "P3023"}));
    EXPECT_EQ(views_[1]->shown.back(), Decoded(slave[910]));
    EXPECT_TRUE(view.On(PlayerTimer::Slide));
    player.FinishPlayback();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_TRUE(drones_[1]->Closed());
}

}  // namespace
}  // namespace vdl::rec
