// Remote access against the station as a process: two ffmpeg cameras recording, RACSETTINGS in
// a temporary registry, and a remote viewer written in Python from the protocol's tables that
// runs every command over both forms. SIGTERM then closes the station cleanly while 32 clients
// each have a request in flight.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/settings/tregconfig.h"
#include "platform/registry.h"
#include "testing/localpeers.h"
#include "testing/peerprocess.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"
#include "ui/tests/stationkit.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using vdl::ui::testkit::HasHourFile;
using vdl::ui::testkit::Slurp;

class StationRemoteTest : public vdl::testing::TempHome {};

TEST_F(StationRemoteTest, RemoteViewerRunsEveryCommandAndSigtermSaves) {
    fs::create_directories(Home());
    std::vector<int> ports{vdl::testing::FreeLocalPort(), vdl::testing::FreeLocalPort()};
    std::vector<std::unique_ptr<vdl::testing::FfmpegMjpegServer>> cameras;
    for (int p : ports)
        cameras.push_back(std::make_unique<vdl::testing::FfmpegMjpegServer>(
            p, vdl::testing::FfmpegMjpegServer::Options{.size = "640x480", .rate = 10, .restart = true}));
    vdl::ui::testkit::WriteCameras(Home(), {"Piha", "Katu"}, ports);

    const int binary_port = vdl::testing::FreeLocalPort();
    const int http_port = vdl::testing::FreeLocalPort();
    vdl::ui::testkit::WriteRemoteAccess(binary_port, http_port, "Secret");

    vdl::testing::PeerProcess station(
        VARDOLIN_BINARY, {"-AUTOKÄYNNISTYS"},
        vdl::testing::PeerOptions{.environment = {"VARDOLIN_NO_SPLASH=1", "QT_QPA_PLATFORM=offscreen",
                                                  "VARDOLIN_SERVER_NAME=north-1"}});
    ASSERT_TRUE(station.Started());
    ASSERT_TRUE(vdl::ui::testkit::WaitUntil(
        [&] { return HasHourFile(Home() / "Piha", 20000) && HasHourFile(Home() / "Katu", 20000); }, 90s))
        << "the cameras do not record";

    const fs::path out = Home() / "viewer.txt";
    const std::string command = std::string("/usr/bin/python3 ") + vdl::testing::SourceDir() +
                                "/remote/tests/peers/remote_viewer.py " +
                                std::to_string(binary_port) + " " + std::to_string(http_port) +
                                " Secret 2 > " + out.string() + " 2>&1";
    const int rc = std::system(command.c_str());
    const std::string report = Slurp(out);
    EXPECT_EQ(rc, 0) << report;
    EXPECT_NE(report.find(" checks, 0 failed"), std::string::npos) << report;
    std::printf("%s", report.c_str());
    // The viewer's run of wrong passwords from 127.0.0.9 is one line of the events log.
    const std::string events = Slurp(Home() / "events.txt");
    std::size_t guess_lines = 0;
    for (auto at = events.find("osoitteesta 127.0.0.9,"); at != std::string::npos;
         at = events.find("osoitteesta 127.0.0.9,", at + 1))
        ++guess_lines;
    EXPECT_EQ(guess_lines, 1u) << events;

    // 32 clients keep a request each in flight: half wait for a newer picture, half step a
    // recording. The station ends under them, closes every connection and still saves.
    vdl::testing::PeerProcess busy(
        "/usr/bin/python3", {vdl::testing::SourceDir() + "/remote/tests/peers/remote_viewer.py",
                             std::to_string(binary_port), std::to_string(http_port), "Secret", "2",
                             "busy"},
        vdl::testing::PeerOptions{.output = vdl::testing::PeerOutput::kMerged});
    ASSERT_TRUE(busy.Started());
    ASSERT_TRUE(busy.WaitForOutput("busy\n", 90s)) << busy.Printed();
    ASSERT_TRUE(station.Signal(SIGTERM));
    ASSERT_TRUE(station.WaitFinished(60s));
    ASSERT_TRUE(busy.WaitFinished(60s)) << busy.Printed();
    EXPECT_TRUE(busy.ExitedNormally());
    EXPECT_EQ(busy.ExitCode(), 0) << busy.Printed();
    EXPECT_NE(busy.Printed().find(" 0 bad, 0 still connected"), std::string::npos) << busy.Printed();
    std::printf("%s", busy.Printed().c_str());
    EXPECT_TRUE(station.ExitedNormally());
    EXPECT_EQ(station.ExitCode(), 0);
    vdl::platform::RegistryKey key(vdl::platform::RegistryRoot::User,
                                   vdl::engine::kSettingsKeyPath, false);
    const auto stored = key.ReadBinary(vdl::engine::kRacSettingsValue);
    ASSERT_TRUE(stored);
    vdl::remote::tracsettingsrec rac;
    rac.Overlay(*stored);
    EXPECT_EQ(rac.racservername(), "north-1");
    EXPECT_EQ(rac.racmaxclients(), 32);
    EXPECT_EQ(rac.iosport(), http_port);
}

}  // namespace
