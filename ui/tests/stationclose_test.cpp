// The station's close while the recording player opened from "Tallenteet" is open, playing or
// converting to AVI: by the main window's close and by SIGTERM the process ends, and a second
// station on the same home then starts and keeps the one-copy lock. The station runs as the
// program runs it (station_close_probe), its windows worked by a driver inside it.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "recordings/tests/exportfixtures.h"
#include "recordings/tests/playerfixtures.h"
#include "testing/localpeers.h"
#include "testing/peerprocess.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"
#include "ui/tests/stationkit.h"

namespace {

namespace fs = std::filesystem;
namespace pk = vdl::rec::testkit;
using namespace std::chrono_literals;
using vdl::testing::PeerOptions;
using vdl::testing::PeerProcess;
using vdl::ui::testkit::WaitUntil;

constexpr int kFrames = 600;

// Whether process `pid` holds a lock on `file` (the kernel's table, read without taking one).
bool HoldsLock(pid_t pid, const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string n, kind, mode, access, owner;
        fields >> n >> kind >> mode >> access >> owner;
        if (kind == "FLOCK" && owner == std::to_string(pid) && line.find(inode) != std::string::npos)
            return true;
    }
    return false;
}

class StationCloseTest : public vdl::testing::TempHome,
                         public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        fs::create_directories(Home() / "Piha");
        // The camera is never started: its recordings are all the test needs of it.
        vdl::ui::testkit::WriteCameras(Home(), {"Piha"}, {vdl::testing::FreeLocalPort()});
        pk::WriteClip(Home() / "Piha" / "2026030510.mjpg", pk::rk::Stamp(2026, 3, 5, 10, 0, 0),
                      kFrames);
    }
    std::string ProgramDir() const { return fs::path(VARDOLIN_BINARY).parent_path().string(); }
    PeerOptions Options() const {
        return {.output = vdl::testing::PeerOutput::kCapture,
                .environment = {"VARDOLIN_NO_SPLASH=1", "QT_QPA_PLATFORM=offscreen"}};
    }
    // The lock went with the probe: a second station starts, holds it, and closes on SIGTERM.
    void ExpectSecondStationRuns() {
        PeerProcess second(
            VARDOLIN_BINARY, {},
            PeerOptions{.environment = {"VARDOLIN_NO_SPLASH=1", "QT_QPA_PLATFORM=offscreen"}});
        ASSERT_TRUE(second.Started());
        EXPECT_TRUE(WaitUntil(
            [&] { return HoldsLock(second.Pid(), Home() / "VDLPRO") || !second.Running(); },
            60s));
        ASSERT_TRUE(second.Running()) << "the second station ended at once";
        ASSERT_TRUE(second.Signal(SIGTERM));
        ASSERT_TRUE(second.WaitFinished(60s));
        EXPECT_EQ(second.ExitCode(), 0);
    }
};

TEST_P(StationCloseTest, ThePlayersLoopDoesNotKeepTheProcess) {
    const auto [how, what] = GetParam();
    const fs::path avi = Temp() / "cut.avi";
    PeerProcess probe(ProgramDir() + "/station_close_probe", {how, what, avi.string()}, Options());
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(probe.WaitFinished(120s))
        << "still running after the close; it printed:\n" << probe.Printed();
    EXPECT_TRUE(probe.ExitedNormally());
    EXPECT_EQ(probe.ExitCode(), 0);
    const std::string& out = probe.Printed();
    EXPECT_NE(out.find("playing\n"), std::string::npos) << out;
    EXPECT_NE(out.find("closing\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ended\n"), std::string::npos) << out;
    if (std::string(what) == "exporting") {
        // The conversion ended with the station, its file closed normally short of the end.
        EXPECT_NE(out.find("exporting\n"), std::string::npos) << out;
        const auto probed = pk::ProbeVideo(avi);
        ASSERT_TRUE(probed.count("nb_read_frames")) << "no readable AVI";
        const int frames = std::stoi(probed.at("nb_read_frames"));
        EXPECT_GE(frames, 1);
        EXPECT_LT(frames, kFrames - 10);
    }

    ExpectSecondStationRuns();
}

INSTANTIATE_TEST_SUITE_P(
    CloseAndSignal, StationCloseTest,
    ::testing::Values(std::pair{"close", "playing"}, std::pair{"term", "playing"},
                      std::pair{"close", "exporting"}, std::pair{"term", "exporting"}),
    [](const auto& test) {
        return std::string(test.param.first) + "_" + test.param.second;
    });

// The close with a modal window open: the window's exec() returns inside the close, and the
// code after it must neither act on it nor reach the camera manager the close frees (the
// sanitizer build ends the probe at the first such access, so it would not exit with 0).
using StationModalCloseTest = StationCloseTest;

TEST_P(StationModalCloseTest, TheWindowsCodeAfterItReachesNothingFreed) {
    const auto [how, what] = GetParam();
    PeerProcess probe(ProgramDir() + "/station_close_probe", {how, what}, Options());
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(probe.WaitFinished(120s))
        << "still running after the close; it printed:\n" << probe.Printed();
    const std::string& out = probe.Printed();
    EXPECT_TRUE(probe.ExitedNormally()) << out;
    EXPECT_EQ(probe.ExitCode(), 0) << out;
    EXPECT_NE(out.find("modal\nclosing\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ended\n"), std::string::npos) << out;
    ExpectSecondStationRuns();
}

INSTANTIATE_TEST_SUITE_P(
    ModalWindows, StationModalCloseTest,
    ::testing::Values(std::pair{"term", "preferences"}, std::pair{"term2", "preferences"},
                      std::pair{"term", "captions"}, std::pair{"term", "editor"},
                      std::pair{"close", "editor"}, std::pair{"term", "message"}),
    [](const auto& test) {
        return std::string(test.param.first) + "_" + test.param.second;
    });

}  // namespace
