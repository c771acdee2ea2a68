// The tray under a virtual X server with the openbox window manager and trayer as the tray
// host: the station started minimised embeds its icon and hides its window instead of
// leaving it minimised. The screenshot is kept beside the test programs as tray.png.
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QImage>
#include <QStandardPaths>

#include "testing/peerprocess.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"
#include "ui/tests/shotpixels.h"
#include "ui/tests/stationkit.h"
#include "ui/tests/virtualdisplay.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class TrayShot : public vdl::testing::TempHome {};

// The windows named "Vardolin..." that xdotool finds (all, or only the visible ones).
std::string FindWindows(const std::string& display, bool visible_only) {
    std::vector<std::string> args{"search"};
    if (visible_only) args.push_back("--onlyvisible");
    args.insert(args.end(), {"--name", "^Vardolin"});
    vdl::testing::PeerProcess search(
        "xdotool", args,
        vdl::testing::PeerOptions{.output = vdl::testing::PeerOutput::kCapture,
                                  .environment = {"DISPLAY=" + display}});
    return search.ReadAll(30s);
}

TEST_F(TrayShot, IconEmbedsAndMinimiseHidesTheWindow) {
    for (const char* program : {"Xvfb", "openbox", "trayer", "xdotool"}) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            GTEST_SKIP() << program << " is not installed: no tray screenshot";
    }
    vdl::ui::testkit::VirtualDisplay xvfb;
    if (!xvfb.Up()) GTEST_SKIP() << "Xvfb did not come up on " << xvfb.Name();
    const std::string display = "DISPLAY=" + xvfb.Name();
    vdl::testing::PeerProcess openbox("openbox", {},
                                      vdl::testing::PeerOptions{.environment = {display}});
    ASSERT_TRUE(openbox.Started());
    // A white bar at the top of the screen holds the icons.
    vdl::testing::PeerProcess trayer(
        "trayer",
        {"--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "200", "--height",
         "32", "--transparent", "true", "--alpha", "0", "--tint", "0xffffff", "--SetDockType",
         "true", "--SetPartialStrut", "true"},
        vdl::testing::PeerOptions{.environment = {display}});
    ASSERT_TRUE(trayer.Started());

    // One camera, so stage two asks nothing.
    vdl::ui::testkit::WriteCameras(Home(), {"Piha"});
    vdl::testing::PeerProcess station(
        VARDOLIN_BINARY, {"-PIENENNÄ"},
        vdl::testing::PeerOptions{
            .environment = {display, "QT_QPA_PLATFORM=xcb", "VARDOLIN_NO_SPLASH=1",
                            "LSAN_OPTIONS=suppressions=" + vdl::testing::SourceDir() + "/scripts/lsan.supp"}});
    ASSERT_TRUE(station.Started());

    // The icon's dark camera body shows in the white bar once it is embedded and painted.
    const fs::path png = fs::path(VARDOLIN_BINARY).parent_path() / "tray.png";
    const QColor body(40, 40, 48);
    const auto icon_pixels = [&](const QImage& shot) {
        return vdl::ui::testkit::CountColour(shot.copy(0, 0, 200, 32), body, 12);
    };
    const QImage shot =
        xvfb.GrabWhenDrawn(png, [&](const QImage& image) { return icon_pixels(image) >= 60; });
    ASSERT_FALSE(shot.isNull()) << "no screenshot of " << xvfb.Name();
    EXPECT_GE(icon_pixels(shot), 60) << "no tray icon in the bar; see " << png;

    // The window exists but is not shown: it went into the tray rather than the task bar.
    ASSERT_TRUE(vdl::ui::testkit::WaitUntil([&] { return !FindWindows(xvfb.Name(), false).empty(); },
                                            60s));
    // The window manager may map it for a moment on a busy machine before the station hides
    // it; the bound only matters when it never goes.
    std::string visible;
    vdl::ui::testkit::WaitUntil(
        [&] {
            visible = FindWindows(xvfb.Name(), true);
            if (!visible.empty()) std::this_thread::sleep_for(200ms);
            return visible.empty();
        },
        60s);
    EXPECT_EQ(visible, "") << "the main window is still on the screen";
    // Hidden, not minimised: a minimised window is unmapped too, but the window manager keeps
    // it iconic for the task bar.
    std::istringstream ids(FindWindows(xvfb.Name(), false));
    for (std::string id; ids >> id;) {
        vdl::testing::PeerProcess state(
            "xprop", {"-id", id, "WM_STATE"},
            vdl::testing::PeerOptions{.output = vdl::testing::PeerOutput::kCapture,
                                      .environment = {display}});
        EXPECT_EQ(state.ReadAll(30s).find("Iconic"), std::string::npos) << "window " << id;
    }
    ASSERT_TRUE(station.Running());

    station.Signal(SIGTERM);
    EXPECT_TRUE(station.WaitFinished(60s));
    EXPECT_EQ(station.ExitCode(), 0);
    trayer.Kill();
    openbox.Kill();
}

}  // namespace
