// The port-mode listener: curl posting a multipart picture that holds the camera's motion text
// starts its alarm recording; the stop text ends it at once or after PostAlarmSeconds.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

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
    twebcam& Make(int post_alarm_seconds, const std::string& start_text = "MOTION=ON",
                  const std::string& stop_text = "MOTION=OFF") {
        port_ = vdl::testing::FreeLocalPort();
        auto s = twebcamsettings::DefaultSettings("Piha");
        s.SetPortMode(1);
        s.SetPortModePort(port_);
        s.SetPortMotionStartText(start_text);
        s.SetPortMotionStopText(stop_text);
        s.SetPostAlarmSeconds(post_alarm_seconds);
        s.SetRecordMode(254);
        fs::create_directories(Temp() / "cams");
        camera_ = twebcam::CreateFromRecord(host_, vdl::testing::IdleThreads(), s, 0, 0,
                                            (Temp() / "cams").string());
        camera_->Start(1);
        return *camera_;
    }
    // curl posts a multipart form: a picture with NULs in it, then the text field. The station
    // sends no answer, so curl ends when its 3 s are up (28) unless the listener closed first
    // (0, or 52 for the empty reply); any other end (no curl, no connection) means the form
    // never reached the listener.
    void Post(const std::string& text) {
        const fs::path picture = Temp() / "pic.jpg";
        std::ofstream(picture, std::ios::binary) << std::string("\xFF\xD8\x00\x00kuva\xFF\xD9", 10);
        const std::string cmd = "curl -s -m 3 -o /dev/null -F 'image=@" + picture.string() +
                                "' -F 'event=" + text + "' http://127.0.0.1:" +
                                std::to_string(port_) + "/alarm >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        const int rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        EXPECT_TRUE(rc == 0 || rc == 28 || rc == 52) << cmd << " ended with " << status;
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

// A camera (or anyone who reaches its port) floods the listener with texts, each its own
// segment, 1 ms apart. The listener waits after each text it handles, and what came during
// the wait is read after it: a read never starts inside another read's wait (the nesting is
// counted by the listener, not timed), every byte is read, and the texts sent last decide
// whether the camera records. The texts sent last are one kind for longer than one read takes
// in (4 KB), so the last read holds nothing else; over 16 connections each connection's last
// read holds only start texts.
TEST_F(PortListenerTest, AFloodOfTextsIsReadAfterEachWaitInTheOrderItCame) {
    struct Case {
        const char* name;
        int connections;
        bool ends_recording;
    };
    const Case cases[] = {
        {"one connection, ending with stop texts", 1, false},
        {"16 connections, ending with start texts", 16, true},
    };
    constexpr int kTexts = 5000;
    constexpr int kLastKindTexts = 500;
    const std::string start_text = "MOTION_ON";
    const std::string stop_text = "MOTION_OFF";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        twebcam& c = Make(0, start_text, stop_text);
        const tPADthread* listener = c.PortListener();
        ASSERT_NE(listener, nullptr);
        ASSERT_TRUE(RunUntil([&] { return listener->Listening(); }));
        std::vector<int> fds;
        for (int i = 0; i < k.connections; ++i) {
            int fd = -1;
            ASSERT_TRUE(RunUntil([&] { return (fd = ConnectTo(port_)) >= 0; }));
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            fds.push_back(fd);
        }
        std::uint64_t total = 0;
        std::vector<const std::string*> texts;
        for (int i = 0; i < kTexts; ++i) {
            const bool start = i >= kTexts - kLastKindTexts ? k.ends_recording : i % 2 == 0;
            texts.push_back(start ? &start_text : &stop_text);
            total += texts.back()->size();
        }
        std::atomic<bool> sent{false};
        std::atomic<int> failed_sends{0};
        std::thread sender([&] {
            const auto begin = std::chrono::steady_clock::now();
            for (int i = 0; i < kTexts; ++i) {
                std::this_thread::sleep_until(begin + std::chrono::milliseconds(i));
                const std::string& t = *texts[static_cast<std::size_t>(i)];
                const int fd = fds[static_cast<std::size_t>(i % k.connections)];
                if (::send(fd, t.data(), t.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(t.size()))
                    ++failed_sends;
            }
            sent = true;
        });
        const bool read_all = RunUntil(
            [&] {
                return sent.load() && listener->BytesReceived() == total &&
                       listener->ReadsRunning() == 0;
            },
            120s);
        sender.join();
        EXPECT_TRUE(read_all) << listener->BytesReceived() << " of " << total << " bytes read";
        EXPECT_EQ(failed_sends.load(), 0);
        EXPECT_EQ(listener->MostReadsAtOnce(), 1);
        EXPECT_TRUE(listener->Listening());
        EXPECT_EQ(c.AlarmRecording.load(), k.ends_recording);
        for (const int fd : fds) ::close(fd);
        camera_.reset();
    }
}

// On one connection a sensor's last texts come 50 ms apart: the first is read at once, the
// rest during its 250 ms wait, all in one read. The last of them decides, as if each had been
// read alone.
TEST_F(PortListenerTest, TheLastOfTheTextsOneReadHoldsDecides) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        bool records_on;
    };
    const Case cases[] = {
        {"off, on, off", {"MOTION_OFF", "MOTION_ON", "MOTION_OFF"}, false},
        {"off, on, off, on", {"MOTION_OFF", "MOTION_ON", "MOTION_OFF", "MOTION_ON"}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        twebcam& c = Make(1, "MOTION_ON", "MOTION_OFF");
        const tPADthread* listener = c.PortListener();
        ASSERT_NE(listener, nullptr);
        ASSERT_TRUE(RunUntil([&] { return listener->Listening(); }));
        int fd = -1;
        ASSERT_TRUE(RunUntil([&] { return (fd = ConnectTo(port_)) >= 0; }));
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::uint64_t total = 0;
        for (const std::string& t : k.texts) {
            ASSERT_EQ(::send(fd, t.data(), t.size(), MSG_NOSIGNAL), static_cast<ssize_t>(t.size()));
            total += t.size();
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(RunUntil([&] { return listener->BytesReceived() == total; }));
        // A start text read last holds the recording; a stop text read last ends it after the
        // one second of post-alarm time.
        ptztest::RunFor(3s);
        EXPECT_EQ(c.AlarmRecording.load(), k.records_on);
        EXPECT_EQ(c.PostAlarmTimer().isActive(), false);
        ::close(fd);
        camera_.reset();
    }
}

TEST(PortTextMatcher, TextsAreFoundInTheOrderTheyEnd) {
    using T = PortText;
    PortTextMatcher m("ALARM", "CLEAR");
    EXPECT_EQ(m.Feed(std::string("\0\0AL", 4)), std::vector<T>{});
    EXPECT_EQ(m.Feed("ARM"), std::vector<T>{T::kStart});
    EXPECT_EQ(m.Feed("RM"), std::vector<T>{});  // the same text counts once
    EXPECT_EQ(m.Feed("CLEAR ALARM"), (std::vector<T>{T::kStop, T::kStart}));
    EXPECT_EQ(m.Feed(std::string(100000, 'x')), std::vector<T>{});
    EXPECT_LE(m.Kept(), 4u);
    // Reads that cut texts anywhere: a text begun after the one a read completes is still
    // found when its rest comes; texts that share bytes count in the order they end.
    struct Cut {
        std::string start, stop;
        std::vector<std::string> reads;
        std::vector<std::vector<T>> expected;
    };
    const Cut cuts[] = {
        {"MOTION_ON", "MOTION_OFF", {"MOTION_OFFMOTION_O", "N"}, {{T::kStop}, {T::kStart}}},
        {"MOTION_ON", "MOTION_OFF", {"MOTION_ONMOTION_O", "FF"}, {{T::kStart}, {T::kStop}}},
        {"MOTION_ON", "MOTION_OFF", {"MOTION_ON MOTION_OFF", "F"}, {{T::kStart, T::kStop}, {}}},
        {"MOTION_ON", "MOTION_OFF", {"MOTION_OFFMOTION_ONMOTI", "ON_OFF"},
         {{T::kStop, T::kStart}, {T::kStop}}},
        {"MOTION_ON", "MOTION_OFF", {"MOTION_OFF MOTION_ON MOTION_OFF", ""},
         {{T::kStop, T::kStart, T::kStop}, {}}},
        // One text inside the other: the one that ends first counts, and at the same end the
        // longer one.
        {"ABC", "B", {"AB", "C"}, {{T::kStop}, {}}},
        {"XAB", "AB", {"XA", "B"}, {{}, {T::kStart}}},
        {"AB", "BC", {"ABC", ""}, {{T::kStart}, {}}},
    };
    for (const Cut& cut : cuts) {
        PortTextMatcher split(cut.start, cut.stop);
        std::vector<std::vector<T>> got;
        for (const std::string& r : cut.reads) got.push_back(split.Feed(r));
        EXPECT_EQ(got, cut.expected) << cut.reads[0] << "|" << cut.reads[1];
    }
    PortTextMatcher empty("", "");
    EXPECT_EQ(empty.Feed("anything"), std::vector<T>{});
}

TEST(PortTextMatcher, TheLastTextOfAReadDecides) {
    using T = PortText;
    struct Case {
        std::vector<T> read, handled;
    };
    const Case cases[] = {
        {{}, {}},
        {{T::kStart}, {T::kStart}},
        {{T::kStop}, {T::kStop}},
        {{T::kStop, T::kStart, T::kStop}, {T::kStart, T::kStop}},
        {{T::kStart, T::kStop, T::kStart}, {T::kStart}},
        {{T::kStop, T::kStop}, {T::kStop}},
        {{T::kStart, T::kStart, T::kStop, T::kStop}, {T::kStart, T::kStop}},
    };
    for (const Case& k : cases) EXPECT_EQ(DecidingTexts(k.read), k.handled);
}

}  // namespace
}  // namespace vdl::engine
