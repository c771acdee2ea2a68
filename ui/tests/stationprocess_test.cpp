// The station as a process: started on a temporary home and registry with two local ffmpeg
// motion-JPEG cameras, closed with SIGTERM; a second copy meanwhile must change nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QStandardPaths>

#include "testing/localpeers.h"
#include "testing/peerprocess.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"
#include "ui/tests/shotpixels.h"
#include "ui/tests/stationkit.h"
#include "ui/tests/virtualdisplay.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using vdl::ui::testkit::Slurp;

// Every stored byte of a registry root, by value path.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = Slurp(e.path());
    return out;
}

using vdl::ui::testkit::HasHourFile;
using vdl::ui::testkit::SolidRegions;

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

// The main window under a virtual X server, with two cameras of solid colours running: the
// first camera's colour fills the live picture and its grid cell, the second's its grid cell.
TEST_F(StationProcessTest, ScreenshotUnderXvfb) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "Xvfb is not installed: no screenshot";
    const QRgb first = qRgb(0x20, 0xC0, 0x60);
    const QRgb second = qRgb(0xC0, 0x30, 0x80);
    cameras_.clear();
    for (std::size_t i = 0; i < ports_.size(); ++i)
        cameras_.push_back(std::make_unique<vdl::testing::FfmpegMjpegServer>(
            ports_[i],
            vdl::testing::FfmpegMjpegServer::Options{.size = "320x240",
                                                     .rate = 10,
                                                     .restart = true,
                                                     .colour = i == 0 ? "0x20C060" : "0xC03080"}));
    vdl::ui::testkit::VirtualDisplay xvfb;
    if (!xvfb.Up()) GTEST_SKIP() << "Xvfb did not come up on " << xvfb.Name();
    const std::string& name = xvfb.Name();
    // The X11 plugin's D-Bus connection keeps a buffer past exit; that is the library's.
    vdl::testing::PeerProcess& station =
        Launch({"-AUTOKÄYNNISTYS"}, {"DISPLAY=" + name, "QT_QPA_PLATFORM=xcb",
                                     "LSAN_OPTIONS=suppressions=" + vdl::testing::SourceDir() + "/scripts/lsan.supp"});
    ASSERT_TRUE(vdl::ui::testkit::WaitUntil([&] { return CamerasRecording(); }, 90s));

    // A screenshot at each change of the screen until the pictures have reached the window
    // (frames keep coming).
    const fs::path png = fs::path(VARDOLIN_BINARY).parent_path() / "station.png";
    const QImage shot = xvfb.GrabWhenDrawn(png, [&](const QImage& image) {
        return SolidRegions(image, first, 12, 40, 30).size() >= 2 &&
               !SolidRegions(image, second, 12, 40, 30).empty();
    });
    ASSERT_FALSE(shot.isNull()) << "no screenshot of " << name;
    std::vector<QRect> first_regions = SolidRegions(shot, first, 12, 40, 30);
    const std::vector<QRect> second_regions = SolidRegions(shot, second, 12, 40, 30);
    // The live picture (the larger) and the grid cell of the selected first camera.
    ASSERT_GE(first_regions.size(), 2u) << "see " << png;
    std::sort(first_regions.begin(), first_regions.end(), [](const QRect& a, const QRect& b) {
        return a.width() * a.height() > b.width() * b.height();
    });
    EXPECT_GE(first_regions[0].width(), 160) << "the live picture";
    EXPECT_GE(first_regions[0].height(), 120) << "the live picture";
    ASSERT_EQ(second_regions.size(), 1u) << "the second camera is only in its grid cell";
    // Both grid cells have the same size.
    EXPECT_EQ(second_regions[0].size(), first_regions[1].size());

    station.Signal(SIGTERM);
    EXPECT_TRUE(station.WaitFinished(60s));
    EXPECT_EQ(station.ExitCode(), 0);
}

}  // namespace
