// The periodic FTP upload against pyftpdlib: the fixed name arrives as ".new" and is renamed,
// the stamped name, the preset request before the upload, a server that never greets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "engine/camera/twebcam.h"
#include "engine/manager/webcamsdef.h"
#include "engine/settings/ftpsettingsrecord.h"
#include "engine/settings/tmaincontext.h"
#include "engine/tests/ptzkit.h"
#include "engine/upload/tftpthread.h"
#include "testing/fakeclock.h"
#include "testing/fakeserver.h"
#include "testing/idlethread.h"
#include "testing/pythonpeer.h"
#include "testing/temphome.h"

namespace vdl::engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ptztest::RecordingCamera;
using ptztest::RunFor;
using ptztest::RunUntil;

using FtpHost = ptztest::ModelHost;

std::vector<std::string> Lines(const fs::path& p) {
    std::vector<std::string> out;
    std::ifstream in(p);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();  // the log's lines end in CR LF
        out.push_back(l);
    }
    return out;
}

bool HasLine(const fs::path& p, const std::string& part) {
    for (const auto& l : Lines(p))
        if (l.find(part) != std::string::npos) return true;
    return false;
}

class FtpThreadTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        root_ = Temp() / "ftproot";
        fs::create_directories(root_ / "kamerat");
        commands_ = Temp() / "commands.log";
        log_ = Temp() / "FTPLOG.txt";
    }
    void TearDown() override {
        thread_.reset();
        camera_.reset();
        TempHome::TearDown();
    }
    void UseServer(const std::string& server) {
        FtpSettingsRecord ftp;
        ftp.SetServer(server);
        ftp.SetUser("kamera");
        ftp.SetPassword("salasana");
        ftp.SetPassive(true);
        ftp.SetWriteLog(true);
        ftp.SetPeriodicFolder("kamerat");
        host_.context.FtpSettings.bytes = ftp.bytes;
    }
    twebcam& Make(const std::function<void(twebcamsettings&)>& edit) {
        auto s = twebcamsettings::DefaultSettings("Door");
        s.SetFtpInterval(3600);
        edit(s);
        camera_ = twebcam::CreateFromRecord(host_, vdl::testing::IdleThreads(), s, 0, 0,
                                            (Temp() / "cams").string(), clock_);
        fs::create_directories(camera_->CameraFolder());
        fs::create_directories(camera_->RecordFolder());
        std::ofstream(camera_->CameraFolder() + "lastpic.jpg", std::ios::binary) << picture_;
        return *camera_;
    }
    void Run(FtpStepLimits limits = {}) {
        thread_ = std::make_unique<tFTPthread>(*camera_, lock_, log_, limits, clock_);
        thread_->Resume();
    }
    std::vector<std::string> Commands() const { return Lines(commands_); }
    bool NoLocalCopiesLeft() const {
        for (const auto& e : fs::directory_iterator(camera_->RecordFolder()))
            if (e.path().extension() == ".jpg" && e.path().filename() != "lastpic.jpg") return false;
        return true;
    }

    const std::string picture_ = std::string("\xFF\xD8kuva\xFF\xD9", 8);
    fs::path root_, commands_, log_;
    std::mutex lock_;
    vdl::testing::FakeClock clock_{vdl::platform::Clock::WallTime{} + std::chrono::hours(24 * 365 * 56)};
    FtpHost host_;
    std::unique_ptr<twebcam> camera_;
    std::unique_ptr<tFTPthread> thread_;
};

// A fixed name: STOR of cam.jpg.new, then the old cam.jpg deleted and the new one renamed; the
// server ends with cam.jpg holding the picture; the local copy is gone; the password is never
// in the log.
TEST_F(FtpThreadTest, FixedNameArrivesWholeThenReplaces) {
    vdl::testing::PythonPeer ftp(ptztest::PeerScript("ftppeer.py"),
                                 {root_.string(), "kamera", "salasana", commands_.string()});
    UseServer("127.0.0.1:" + std::to_string(ftp.Port()));
    std::ofstream(root_ / "kamerat" / "cam.jpg") << "old";
    Make([](twebcamsettings& s) {
        s.SetFixedFtpName(true);
        s.SetFtpFileName("cam.jpg");
    });
    Run();
    ASSERT_TRUE(RunUntil([&] { return thread_->Rounds() >= 1; }));
    std::ifstream in(root_ / "kamerat" / "cam.jpg", std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, picture_);
    EXPECT_FALSE(fs::exists(root_ / "kamerat" / "cam.jpg.new"));
    std::vector<std::string> wanted{"STOR cam.jpg.new", "DELE cam.jpg", "RNFR cam.jpg.new",
                                    "RNTO cam.jpg"};
    std::vector<std::string> seen;
    for (const auto& c : Commands())
        for (const auto& w : wanted)
            if (c == w) seen.push_back(c);
    EXPECT_EQ(seen, wanted);
    EXPECT_TRUE(NoLocalCopiesLeft());
    EXPECT_TRUE(HasLine(log_, "PASS ****"));
    EXPECT_FALSE(HasLine(log_, "salasana"));
}

// Without a fixed name the picture is stored as name + MMDDhhnnss; with an upload preset the
// camera's own preset request goes out before the STOR.
TEST_F(FtpThreadTest, StampedNameAfterThePresetRequest) {
    vdl::testing::PythonPeer ftp(ptztest::PeerScript("ftppeer.py"),
                                 {root_.string(), "kamera", "salasana", commands_.string()});
    UseServer("127.0.0.1:" + std::to_string(ftp.Port()));
    RecordingCamera cam;
    tcameradefinition model;
    model.SetTypeName("Dome");
    model.SetPresetTemplate("preset?n=*");
    host_.models->Add(model);
    Make([&](twebcamsettings& s) {
        s.SetModelName("dome");
        s.SetAddress(cam.Address());
        s.SetFtpPreset(2);
    });
    const auto now = vdl::platform::ToLocal(clock_.Now());
    const std::string name = "Door" + tFTPthread::RemoteStampName(now) + ".jpg";
    Run(FtpStepLimits{30000ms, 180000ms, 10ms});
    ASSERT_TRUE(RunUntil([&] { return thread_->Rounds() >= 1; }));
    ASSERT_EQ(cam.Seen().size(), 1u);
    EXPECT_EQ(cam.Seen()[0].request.target, "/preset?n=2");
    EXPECT_TRUE(fs::exists(root_ / "kamerat" / name)) << name;
    EXPECT_TRUE(HasLine(commands_, "STOR " + name));
}

// The camera starts its upload with Start when PeriodicFtp is set and ends it with Stop.
TEST_F(FtpThreadTest, CameraRunsItsUploadWhileRunning) {
    vdl::testing::PythonPeer ftp(ptztest::PeerScript("ftppeer.py"),
                                 {root_.string(), "kamera", "salasana", commands_.string()});
    UseServer("127.0.0.1:" + std::to_string(ftp.Port()));
    twebcam& c = Make([](twebcamsettings& s) {
        s.SetPeriodicFtp(true);
        s.SetFixedFtpName(true);
        s.SetFtpFileName("door.jpg");
    });
    c.Start(1);
    ASSERT_TRUE(RunUntil([&] { return fs::exists(root_ / "kamerat" / "door.jpg"); }));
    c.Stop();
    EXPECT_TRUE(HasLine(Home() / "FTPLOG.txt", "STOR door.jpg.new"));
}

TEST(FtpThreadNames, StampAndWait) {
    vdl::platform::LocalDateTime t;
    t.year = 2026;
    t.month = 3;
    t.day = 3;
    t.hour = 14;
    t.minute = 5;
    t.second = 9;
    EXPECT_EQ("Door" + tFTPthread::RemoteStampName(t) + ".jpg", "Door0303140509.jpg");
    EXPECT_EQ(tFTPthread::RoundWait(0), 1000ms);
    EXPECT_EQ(tFTPthread::RoundWait(5), 5000ms);
    // Large intervals no longer wrap around 32 bits into a short loop.
    EXPECT_EQ(tFTPthread::RoundWait(3000000), std::chrono::milliseconds(3000000000LL));
}

// A server that takes the connection but never greets: a TIMEOUT line after the log-on limit,
// and the next round starts at once instead of waiting the hour-long interval.
// A server that accepts and never greets: every round's log-on runs over its limit, is logged
// as TIMEOUT (never as a failure of the FTP client, whose own limits lie past the step's), and
// the next round starts at once, not after the hour of FtpInterval.
TEST_F(FtpThreadTest, SilentServerTimesOutAndRetriesAtOnce) {
    vdl::testing::SilentServer silent;
    UseServer("127.0.0.1:" + std::to_string(silent.Port()));
    Make([](twebcamsettings&) {});
    thread_ = std::make_unique<tFTPthread>(*camera_, lock_, log_, FtpStepLimits{300ms, 300ms, 0ms});
    thread_->Resume();
    const bool three = RunUntil([&] { return thread_->Rounds() >= 3; }, 60s);
    thread_.reset();
    // The server says nothing, so the log holds the rounds' TIMEOUT lines alone; the round
    // the stop ended adds none.
    const auto lines = Lines(log_);
    EXPECT_TRUE(three) << "a round waited its interval: " << ::testing::PrintToString(lines);
    EXPECT_GE(lines.size(), 3u) << ::testing::PrintToString(lines);
    for (const auto& l : lines)
        EXPECT_TRUE(l.starts_with("FTP: ") && l.ends_with(": TIMEOUT!")) << l;
    EXPECT_TRUE(NoLocalCopiesLeft());
}

// A time-out of the FTP client's own inside a step's limit is a failure of the round, logged
// as such, and the round interval is waited: the server logs the camera on and then falls
// silent, after the log-on (before the working folder is told) or after the working folder,
// and the upload step's limit is far off.
TEST_F(FtpThreadTest, ClientTimeOutInsideTheUploadLimitIsAFailure) {
    for (const bool answer_pwd : {false, true}) {
        SCOPED_TRACE(answer_pwd ? "silent after PWD" : "silent after the log-on");
        vdl::testing::FakeServer server([answer_pwd](vdl::testing::FakeConnection& c) {
            if (!c.Send("220 valmis\r\n")) return;
            for (;;) {
                const auto line = c.ReadUntil("\r\n");
                if (!line) return;
                if (line->starts_with("USER")) {
                    c.Send("331 salasana\r\n");
                } else if (line->starts_with("PASS")) {
                    c.Send("230 sisalla\r\n");
                } else if (line->starts_with("PWD") && answer_pwd) {
                    c.Send("257 \"/\"\r\n");
                } else {
                    c.WaitForPeerClose(60s);
                    return;
                }
            }
        });
        UseServer("127.0.0.1:" + std::to_string(server.Port()));
        Make([](twebcamsettings&) {});
        fs::remove(log_);
        // libcurl's message names the milliseconds it waited (about 1,500 here).
        thread_ =
            std::make_unique<tFTPthread>(*camera_, lock_, log_, FtpStepLimits{500ms, 60000ms, 0ms});
        thread_->Resume();
        ASSERT_TRUE(RunUntil([&] { return thread_->Rounds() >= 1; }, 30s));
        RunFor(1500ms);
        EXPECT_EQ(thread_->Rounds(), 1) << "the next round did not wait its interval";
        thread_.reset();
        const auto lines = Lines(log_);
        EXPECT_FALSE(HasLine(log_, ": TIMEOUT!")) << ::testing::PrintToString(lines);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find("FTP exception "), std::string::npos)
            << ::testing::PrintToString(lines);
        EXPECT_TRUE(HasLine(log_, answer_pwd ? "257 " : "230 "));
        camera_.reset();
    }
}

// A failure whose text happens to hold "301" (the refused port's number) is logged like any
// other: only an interruption's text begins with that code.
TEST_F(FtpThreadTest, AFailureNamingThreeHundredOneIsLogged) {
    // A port nothing listens on refuses at once.
    const auto free = [](int candidate) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(candidate));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        return bound;
    };
    int port = 0;
    for (const int candidate : {2301, 3010, 3011, 3012, 13010, 13011, 23010, 23011}) {
        if (free(candidate)) {
            port = candidate;
            break;
        }
    }
    if (port == 0) GTEST_SKIP() << "no free port whose number holds 301";
    UseServer("127.0.0.1:" + std::to_string(port));
    Make([](twebcamsettings&) {});
    Run();
    ASSERT_TRUE(RunUntil([&] { return thread_->Rounds() >= 1; }, 30s));
    thread_.reset();
    const auto lines = Lines(log_);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("FTP exception "), std::string::npos)
        << ::testing::PrintToString(lines);
    EXPECT_NE(lines.back().find(std::to_string(port)), std::string::npos)
        << ::testing::PrintToString(lines);
}

// A server that takes the picture and never answers the log-off (QUIT): that step runs over
// its limit, is logged as TIMEOUT after the QUIT, and the next round starts at once. A stop
// while the QUIT waits ends the round at once, though libcurl's own wait for the answer would
// last 31 s.
TEST_F(FtpThreadTest, UnansweredLogOffTimesOutAndAStopEndsIt) {
    vdl::testing::PythonPeer ftp(
        ptztest::PeerScript("ftppeer.py"),
        {root_.string(), "kamera", "salasana", commands_.string(), "unanswered-quit"});
    UseServer("127.0.0.1:" + std::to_string(ftp.Port()));
    Make([](twebcamsettings&) {});
    thread_ = std::make_unique<tFTPthread>(*camera_, lock_, log_,
                                           FtpStepLimits{30000ms, 30000ms, 0ms, 300ms});
    thread_->Resume();
    const bool two = RunUntil([&] { return thread_->Rounds() >= 2; }, 60s);
    thread_.reset();
    auto lines = Lines(log_);
    EXPECT_TRUE(two) << "a round waited its interval: " << ::testing::PrintToString(lines);
    int stored = 0;
    for (const auto& c : Commands()) stored += c.starts_with("STOR Door") ? 1 : 0;
    EXPECT_GE(stored, 2);
    // Each round: the picture stored (226), the QUIT, then the TIMEOUT.
    int timeouts = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].ends_with(": TIMEOUT!")) continue;
        ++timeouts;
        ASSERT_GE(i, 2u);
        EXPECT_TRUE(lines[i - 1].ends_with(": QUIT")) << lines[i - 1];
        EXPECT_NE(lines[i - 2].find(": 226 "), std::string::npos) << lines[i - 2];
    }
    EXPECT_GE(timeouts, 2) << ::testing::PrintToString(lines);

    fs::remove(log_);
    thread_ = std::make_unique<tFTPthread>(*camera_, lock_, log_,
                                           FtpStepLimits{30000ms, 30000ms, 0ms, 60000ms});
    thread_->Resume();
    ASSERT_TRUE(RunUntil([&] { return HasLine(log_, ": QUIT"); }, 30s));
    const auto asked = std::chrono::steady_clock::now();
    thread_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 15s);
    EXPECT_FALSE(HasLine(log_, ": TIMEOUT!"));
    EXPECT_TRUE(NoLocalCopiesLeft());
}

}  // namespace
}  // namespace vdl::engine
