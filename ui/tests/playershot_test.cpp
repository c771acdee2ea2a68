// "MJPEG Soitin" with two slaves under a virtual X server and the openbox window manager: the
// screenshot (kept beside the programs as player_slaves.png) shows each of the three cameras'
// recordings in its own colour, the player's and both slaves' pictures.
#include <filesystem>
#include <string>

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

using vdl::ui::testkit::CountColour;

class PlayerShot : public vdl::testing::TempHome {};

TEST_F(PlayerShot, TwoSlavesUnderXvfbAndOpenbox) {
    for (const char* program : {"Xvfb", "openbox"}) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            GTEST_SKIP() << program << " is not installed: no screenshot";
    }
    vdl::ui::testkit::VirtualDisplay xvfb;
    if (!xvfb.Up()) GTEST_SKIP() << "Xvfb did not come up on " << xvfb.Name();
    const std::string display = "DISPLAY=" + xvfb.Name();
    vdl::testing::PeerProcess openbox("openbox", {},
                                      vdl::testing::PeerOptions{.environment = {display}});
    ASSERT_TRUE(openbox.Started());
    const fs::path bin = fs::path(VARDOLIN_BINARY).parent_path();
    vdl::testing::PeerProcess player(
        (bin / "player_shot").string(), {},
        vdl::testing::PeerOptions{
            .output = vdl::testing::PeerOutput::kCapture,
            .environment = {display, "QT_QPA_PLATFORM=xcb", "VARDOLIN_HOME=" + Home().string(),
                            "VARDOLIN_REGISTRY_USER=" + UserRegistry().string(),
                            "VARDOLIN_REGISTRY_MACHINE=" + MachineRegistry().string(),
                            "LSAN_OPTIONS=suppressions=" + vdl::testing::SourceDir() + "/scripts/lsan.supp"}});
    ASSERT_TRUE(player.Started());

    // Each picture is fitted into a window of a few hundred pixels: tens of thousands of pixels
    // of its colour, unless a window is missing, blank or covered.
    const fs::path png = bin / "player_slaves.png";
    const auto colour_count = [](const QImage& image, int i) {
        return CountColour(image, vdl::ui::testkit::kPlayerShotColours[i], 12);
    };
    const QImage shot = xvfb.GrabWhenPainted(player, png, [&](const QImage& image) {
        return colour_count(image, 0) > 10000 && colour_count(image, 1) > 10000 &&
               colour_count(image, 2) > 10000;
    });
    ASSERT_FALSE(shot.isNull()) << "the player never reported a paint";
    const int counts[3] = {colour_count(shot, 0), colour_count(shot, 1), colour_count(shot, 2)};
    EXPECT_GT(counts[0], 10000) << "the player's picture; see " << png;
    EXPECT_GT(counts[1], 10000) << "the first slave's picture; see " << png;
    EXPECT_GT(counts[2], 10000) << "the second slave's picture; see " << png;
    player.Kill();
    openbox.Kill();
}

}  // namespace
