// The station as a process: started on a temporary home and registry with two local ffmpeg
// motion-JPEG cameras, closed with SIGTERM; a second copy meanwhile must change nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QStandardPaths>

#include "testing/localpeers.h"
#include "testing/peerprocess.h"
#include "testing/temphome.h"
#include "ui/tests/stationkit.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every stored byte of a registry root, by value path.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = Slurp(e.path());
    return out;
}

bool HasHourFile(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.path().extension() == ".mjpg" && e.file_size(ec) > 0) return true;
    return false;
}

class StationProcessTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        fs::create_directories(Home());
        ports_ = {vdl::testing::FreeLocalPort(), vdl::testing::FreeLocalPort()};
        for (int p : ports_)
            cameras_.push_back(std::make_unique<vdl::testing::FfmpegMjpegServer>(
                p, vdl::testing::FfmpegMjpegServer::Options{
                       .size = "320x240", .rate = 10, .restart = true}));
        vdl::ui::testkit::WriteCameras(Home(), {"Piha", "Katu"}, ports_);
    }
    void TearDown() override {
        stations_.clear();
        cameras_.clear();
        TempHome::TearDown();
    }

    // extra: "NAME=VALUE" entries of the station's environment.
    vdl::testing::PeerProcess& Launch(const std::vector<std::string>& args,
                                      const std::vector<std::string>& extra = {}) {
        std::vector<std::string> env{"VARDOLIN_NO_SPLASH=1", "QT_QPA_PLATFORM=offscreen"};
        env.insert(env.end(), extra.begin(), extra.end());
        auto p = std::make_unique<vdl::testing::PeerProcess>(VARDOLIN_BINARY, args,
                                                             vdl::testing::PeerOptions{.environment = env});
        EXPECT_TRUE(p->Started());
        stations_.push_back(std::move(p));
        return *stations_.back();
    }
    bool CamerasRecording() const {
        for (const char* name : {"Piha", "Katu"}) {
            if (!fs::exists(Home() / name / "lastpic.jpg") || !HasHourFile(Home() / name))
                return false;
        }
        return true;
    }
    fs::path SettingsKey() const { return UserRegistry() / "Software" / "Quillon" / "MiravellPro"; }

    std::vector<int> ports_;
    std::vector<std::unique_ptr<vdl::testing::FfmpegMjpegServer>> cameras_;
    std::vector<std::unique_ptr<vdl::testing::PeerProcess>> stations_;
};

TEST_F(StationProcessTest, StartsRecordsKeepsOneCopyAndSavesOnSigterm) {
    vdl::testing::PeerProcess& station = Launch({"-AUTOKÄYNNISTYS"});
    ASSERT_TRUE(vdl::ui::testkit::WaitUntil([&] {
        return Slurp(Home() / "events.txt").find("Vardolin Professional käynnistetty") !=
               std::string::npos;
    }));
    ASSERT_TRUE(vdl::ui::testkit::WaitUntil([&] { return CamerasRecording(); }, 90s))
        << "no hour files or lastpic.jpg from the two cameras";

    // A second copy runs its initialisation and ends without touching any stored byte.
    const auto before = Snapshot(UserRegistry());
    vdl::testing::PeerProcess& second = Launch({});
    ASSERT_TRUE(second.WaitFinished(60s));
    EXPECT_TRUE(second.ExitedNormally());
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_EQ(Snapshot(UserRegistry()), before);
    EXPECT_TRUE(station.Running());

    // The close writes the four records back.
    for (const char* v : {"CONFIG", "EXTRA", "EXTRA1", "DISKMAN"}) fs::remove(SettingsKey() / v);
    ASSERT_TRUE(station.Signal(SIGTERM));
    ASSERT_TRUE(station.WaitFinished(60s));
    EXPECT_TRUE(station.ExitedNormally());
    EXPECT_EQ(station.ExitCode(), 0);
    for (const char* v : {"CONFIG", "EXTRA", "EXTRA1", "DISKMAN"})
        EXPECT_TRUE(fs::exists(SettingsKey() / v)) << v;
}

// A picture of the main window with the two cameras running, under a virtual X server.
TEST_F(StationProcessTest, ScreenshotUnderXvfb) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "Xvfb is not installed: no screenshot";
    int display = 90 + static_cast<int>(::getpid() % 400);
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(display))) ++display;
    const std::string name = ":" + std::to_string(display);
    vdl::testing::PeerProcess xvfb("Xvfb", {name, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb.Started());
    if (!vdl::ui::testkit::WaitUntil(
            [&] { return fs::exists("/tmp/.X11-unix/X" + std::to_string(display)); }, 20s)) {
        xvfb.Kill();
        GTEST_SKIP() << "Xvfb did not come up on " << name;
    }
    // The X11 plugin's D-Bus connection keeps a buffer past exit; that is the library's.
    vdl::testing::PeerProcess& station =
        Launch({"-AUTOKÄYNNISTYS"}, {"DISPLAY=" + name, "QT_QPA_PLATFORM=xcb",
                                     "LSAN_OPTIONS=suppressions=" VDL_SOURCE_DIR "/scripts/lsan.supp"});
    ASSERT_TRUE(vdl::ui::testkit::WaitUntil([&] { return CamerasRecording(); }, 90s));
    std::this_thread::sleep_for(2s);  // let a few frames reach the window

    const fs::path png = fs::path(VARDOLIN_BINARY).parent_path() / "station.png";
    vdl::testing::PeerProcess grab("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f",
                                              "x11grab", "-video_size", "1280x800", "-i", name,
                                              "-frames:v", "1", png.string()});
    ASSERT_TRUE(grab.WaitFinished(30s));
    EXPECT_EQ(grab.ExitCode(), 0);
    EXPECT_GT(fs::file_size(png), 1000u);

    station.Signal(SIGTERM);
    EXPECT_TRUE(station.WaitFinished(60s));
    EXPECT_EQ(station.ExitCode(), 0);
    xvfb.Signal(SIGTERM);
    xvfb.WaitFinished(10s);
}

}  // namespace
