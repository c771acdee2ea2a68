// The port-mode listener: curl posting a multipart picture that holds the camera's motion text
// starts its alarm recording; the stop text ends it at once or after PostAlarmSeconds.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "engine/camera/twebcam.h"
#include "engine/settings/tmaincontext.h"
#include "engine/tests/ptzkit.h"
#include "engine/upload/porttextmatcher.h"
#include "engine/upload/tpadthread.h"
#include "testing/idlethread.h"
#include "testing/temphome.h"
#include "testing/localpeers.h"

namespace vdl::engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ptztest::RunUntil;

using PortHost = ptztest::ModelHost;

class PortListenerTest : public vdl::testing::TempHome {
  protected:
    void TearDown() override {
        camera_.reset();
        TempHome::TearDown();
    }
    twebcam& Make(int post_alarm_seconds) {
        port_ = vdl::testing::FreeLocalPort();
        auto s = twebcamsettings::DefaultSettings("Piha");
        s.SetPortMode(1);
        s.SetPortModePort(port_);
        s.SetPortMotionStartText("MOTION=ON");
        s.SetPortMotionStopText("MOTION=OFF");
        s.SetPostAlarmSeconds(post_alarm_seconds);
        s.SetRecordMode(254);
        fs::create_directories(Temp() / "cams");
        camera_ = twebcam::CreateFromRecord(host_, vdl::testing::IdleThreads(), s, 0, 0,
                                            (Temp() / "cams").string());
        camera_->Start(1);
        return *camera_;
    }
    // curl posts a multipart form: a picture with NULs in it, then the text field.
    void Post(const std::string& text) {
        const fs::path picture = Temp() / "pic.jpg";
        std::ofstream(picture, std::ios::binary) << std::string("\xFF\xD8\x00\x00kuva\xFF\xD9", 10);
        const std::string cmd = "curl -s -m 3 -o /dev/null -F 'image=@" + picture.string() +
                                "' -F 'event=" + text + "' http://127.0.0.1:" +
                                std::to_string(port_) + "/alarm >/dev/null 2>&1";
        (void)std::system(cmd.c_str());
    }

    PortHost host_;
    std::unique_ptr<twebcam> camera_;
    int port_ = 0;
};

TEST_F(PortListenerTest, StartTextRecordsAndStopTextEndsAtOnce) {
    twebcam& c = Make(0);
    EXPECT_FALSE(c.AlarmRecording);
    // curl waits for an answer that never comes (the station does not answer): run it aside.
    std::thread poster([&] { Post("MOTION=ON"); });
    ASSERT_TRUE(RunUntil([&] { return c.AlarmRecording.load(); }));
    poster.join();
    std::thread stopper([&] { Post("MOTION=OFF"); });
    ASSERT_TRUE(RunUntil([&] { return !c.AlarmRecording.load(); }));
    stopper.join();
}

TEST_F(PortListenerTest, StopTextWithPostAlarmTimeLeavesTheTimerRunning) {
    twebcam& c = Make(10);
    std::thread poster([&] { Post("MOTION=ON"); });
    ASSERT_TRUE(RunUntil([&] { return c.AlarmRecording.load(); }));
    poster.join();
    std::thread stopper([&] { Post("MOTION=OFF"); });
    ASSERT_TRUE(RunUntil([&] { return c.PostAlarmTimer().isActive(); }));
    stopper.join();
    EXPECT_TRUE(c.AlarmRecording);
    EXPECT_EQ(c.PostAlarmTimer().interval(), 10000);
    c.PostAlarmTimerFired();
    EXPECT_FALSE(c.AlarmRecording);
}

// A connected socket to the listener once it listens; -1 until then.
int ConnectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return fd;
    ::close(fd);
    return -1;
}

// A camera that opens a new connection per event and leaves each open is heard every time,
// past the listener's 16 connections too.
TEST_F(PortListenerTest, EveryEventCountsWhenTheCameraLeavesItsConnectionsOpen) {
    twebcam& c = Make(0);
    std::vector<int> open;
    int started = 0, stopped = 0;
    for (int event = 0; event < 20; ++event) {
        int fd = -1;
        ASSERT_TRUE(RunUntil([&] { return (fd = ConnectTo(port_)) >= 0; }));
        open.push_back(fd);
        ASSERT_EQ(::send(fd, "MOTION=ON", 9, MSG_NOSIGNAL), 9);
        started += RunUntil([&] { return c.AlarmRecording.load(); }, 5s);
        ASSERT_EQ(::send(fd, "MOTION=OFF", 10, MSG_NOSIGNAL), 10);
        stopped += RunUntil([&] { return !c.AlarmRecording.load(); }, 5s);
    }
    EXPECT_EQ(started, 20);
    EXPECT_EQ(stopped, 20);
    for (const int fd : open) ::close(fd);
}

TEST(PortTextMatcher, SplitTextsAndBytes) {
    PortTextMatcher m("ALARM", "CLEAR");
    EXPECT_EQ(m.Feed(std::string("\0\0AL", 4)), PortText::kNone);
    EXPECT_EQ(m.Feed("ARM"), PortText::kStart);
    EXPECT_EQ(m.Feed("RM"), PortText::kNone);  // the same text counts once
    EXPECT_EQ(m.Feed("CLEAR ALARM"), PortText::kStart);  // both: the start wins
    EXPECT_EQ(m.Feed(std::string(100000, 'x')), PortText::kNone);
    EXPECT_LE(m.Kept(), 4u);
    PortTextMatcher empty("", "");
    EXPECT_EQ(empty.Feed("anything"), PortText::kNone);
}

}  // namespace
}  // namespace vdl::engine
