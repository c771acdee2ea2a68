// "MJPEG Soitin" with two slaves under a virtual X server and the openbox window manager: the
// screenshot (kept beside the programs as player_slaves.png) shows each of the three cameras'
// recordings in its own colour, the player's and both slaves' pictures.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QImage>
#include <QStandardPaths>

#include "testing/peerprocess.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"
#include "ui/tests/shots/playershotcolours.h"
#include "ui/tests/virtualdisplay.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using vdl::ui::testkit::CountColour;

class PlayerShot : public vdl::testing::TempHome {};

TEST_F(PlayerShot, TwoSlavesUnderXvfbAndOpenbox) {
    for (const char* program : {"Xvfb", "openbox"}) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            GTEST_SKIP() << program << " is not installed: no screenshot";
    }
    vdl::ui::testkit::VirtualDisplay xvfb(600);
    if (!xvfb.Up()) GTEST_SKIP() << "Xvfb did not come up on " << xvfb.Name();
    const std::string display = "DISPLAY=" + xvfb.Name();
    vdl::testing::PeerProcess openbox("openbox", {},
                                      vdl::testing::PeerOptions{.environment = {display}});
    ASSERT_TRUE(openbox.Started());
    const fs::path bin = fs::path(VARDOLIN_BINARY).parent_path();
    vdl::testing::PeerProcess player(
        (bin / "player_shot").string(), {},
        vdl::testing::PeerOptions{
            .environment = {display, "QT_QPA_PLATFORM=xcb", "VARDOLIN_HOME=" + Home().string(),
                            "VARDOLIN_REGISTRY_USER=" + UserRegistry().string(),
                            "VARDOLIN_REGISTRY_MACHINE=" + MachineRegistry().string(),
                            "LSAN_OPTIONS=suppressions=" + vdl::testing::SourceDir() + "/scripts/lsan.supp"}});
    ASSERT_TRUE(player.Started());

    // Each picture is fitted into a window of a few hundred pixels: tens of thousands of pixels
    // of its colour, unless a window is missing, blank or covered.
    const fs::path png = bin / "player_slaves.png";
    int counts[3] = {0, 0, 0};
    for (int attempt = 0; attempt < 30; ++attempt) {
        const QImage shot = xvfb.Grab(png);
        ASSERT_FALSE(shot.isNull());
        for (int i = 0; i < 3; ++i)
            counts[i] = CountColour(shot, vdl::ui::testkit::kPlayerShotColours[i], 12);
        if (counts[0] > 10000 && counts[1] > 10000 && counts[2] > 10000) break;
        std::this_thread::sleep_for(1s);
    }
    EXPECT_GT(counts[0], 10000) << "the player's picture; see " << png;
    EXPECT_GT(counts[1], 10000) << "the first slave's picture; see " << png;
    EXPECT_GT(counts[2], 10000) << "the second slave's picture; see " << png;
    player.Kill();
    openbox.Kill();
}

}  // namespace
