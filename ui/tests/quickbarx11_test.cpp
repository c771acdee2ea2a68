// The quick bar of a running station under a virtual X server with the openbox window manager:
// reopened at start because it was open at the last close, it docks at the top as a DOCK window
// whose strut takes 80 pixels out of the root's work area and shows the camera's picture; a
// Ctrl-drag floats it and gives the space back; SIGTERM stores it floating; a killed station
// gives its space back through the window manager; a camera dragged from the grid onto the
// bar is stored as its first button; another program's panel on the same edge moves the bar
// beside it.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QImage>
#include <QStandardPaths>

#include "engine/settings/textra1rec.h"
#include "engine/settings/tregconfig.h"
#include "platform/registry.h"
#include "testing/localpeers.h"
#include "testing/peerprocess.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"
#include "ui/quickbar/quickbarlist.h"
#include "ui/tests/stationkit.h"
#include "ui/tests/virtualdisplay.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::testing::PeerProcess;
using vdl::ui::testkit::WaitUntil;

class QuickBarX11Test : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        for (const char* program : {"Xvfb", "openbox", "xprop", "xdotool", "wmctrl"}) {
            if (QStandardPaths::findExecutable(program).isEmpty())
                GTEST_SKIP() << program << " is not installed";
        }
        fs::create_directories(Home());
        port_ = vdl::testing::FreeLocalPort();
        camera_ = std::make_unique<vdl::testing::FfmpegMjpegServer>(
            port_, vdl::testing::FfmpegMjpegServer::Options{
                       .size = "320x240", .rate = 10, .restart = true, .colour = "0x20C060"});
        vdl::ui::testkit::WriteCameras(Home(), {"Piha"}, {port_});
        // The bar was open when the station last closed.
        vdl::engine::tregconfig config(vdl::platform::RegistryRoot::User);
        auto extra1 = vdl::engine::textra1rec::Defaults();
        extra1.SetQuickBarOpen(true);
        config.WriteExtra1(extra1);
        xvfb_ = std::make_unique<vdl::ui::testkit::VirtualDisplay>();
        if (!xvfb_->Up()) GTEST_SKIP() << "Xvfb did not come up";
        openbox_ = xvfb_->StartOpenbox("_NET_WM_STRUT_PARTIAL");
        ASSERT_TRUE(openbox_) << "openbox did not manage the screen";
    }
    void TearDown() override {
        station_.reset();
        openbox_.reset();
        xvfb_.reset();
        camera_.reset();
        TempHome::TearDown();
    }

    std::string Display() const { return "DISPLAY=" + xvfb_->Name(); }
    std::string Run(const char* program, const std::vector<std::string>& args) {
        return xvfb_->Run(QStandardPaths::findExecutable(program).toStdString(), args);
    }
    void Launch() {
        station_ = std::make_unique<PeerProcess>(
            VARDOLIN_BINARY, std::vector<std::string>{"-AUTOKÄYNNISTYS"},
            vdl::testing::PeerOptions{
                .environment = {"VARDOLIN_NO_SPLASH=1", "QT_QPA_PLATFORM=xcb", Display(),
                                "LSAN_OPTIONS=suppressions=" + vdl::testing::SourceDir() + "/scripts/lsan.supp"}});
        ASSERT_TRUE(station_->Started());
    }
    // The work area of the first desktop: x, y, width, height.
    std::vector<int> WorkArea() {
        return Numbers(Run("xprop", {"-root", "_NET_WORKAREA"}), 4);
    }
    std::string BarWindow() {
        std::string id;
        WaitUntil([&] {
            const std::string out = Run("xdotool", {"search", "--name", "^Kamerapalkki$"});
            id = out.substr(0, out.find('\n'));
            return !id.empty();
        }, 60s);
        return id;
    }
    static std::vector<int> Numbers(const std::string& text, std::size_t count) {
        return vdl::ui::testkit::VirtualDisplay::PropertyNumbers(text, count);
    }

    int port_ = 0;
    std::unique_ptr<vdl::testing::FfmpegMjpegServer> camera_;
    std::unique_ptr<vdl::ui::testkit::VirtualDisplay> xvfb_;
    std::unique_ptr<PeerProcess> openbox_;
    std::unique_ptr<PeerProcess> station_;
};

TEST_F(QuickBarX11Test, DocksWithAStrutAndGivesTheSpaceBackWhenKilled) {
    vdl::platform::RegistryKey(vdl::platform::RegistryRoot::User, vdl::ui::kQuickBarListKey, true)
        .WriteString("0", "Piha");
    Launch();
    const std::string bar = BarWindow();
    ASSERT_FALSE(bar.empty()) << "no window \"Kamerapalkki\"";
    EXPECT_TRUE(WaitUntil([&] { return WorkArea() == std::vector<int>{0, 80, 1280, 720}; }, 30s))
        << Run("xprop", {"-root", "_NET_WORKAREA"});
    EXPECT_NE(Run("xprop", {"-id", bar, "_NET_WM_WINDOW_TYPE"}).find("_NET_WM_WINDOW_TYPE_DOCK"),
              std::string::npos);
    EXPECT_EQ(Numbers(Run("xprop", {"-id", bar, "_NET_WM_STRUT_PARTIAL"}), 4),
              (std::vector<int>{0, 0, 80, 0}));

    // The camera's picture reaches the bar's button (the top 80 rows are the bar's).
    const fs::path png = fs::path(VARDOLIN_BINARY).parent_path() / "quickbar.png";
    const auto count = [](const QImage& shot) {
        return vdl::ui::testkit::CountColour(shot.copy(0, 0, 1280, 80), qRgb(0x20, 0xC0, 0x60), 12);
    };
    const QImage shot =
        xvfb_->GrabWhenDrawn(png, [&](const QImage& image) { return count(image) >= 2000; });
    ASSERT_FALSE(shot.isNull()) << "no screenshot of " << xvfb_->Name();
    EXPECT_GE(count(shot), 2000) << "see " << png;

    station_->Signal(SIGKILL);
    ASSERT_TRUE(station_->WaitFinished(30s));
    EXPECT_TRUE(WaitUntil([&] { return WorkArea() == std::vector<int>{0, 0, 1280, 800}; }, 30s))
        << Run("xprop", {"-root", "_NET_WORKAREA"});
}

TEST_F(QuickBarX11Test, AGridDragAddsAButtonAndACtrlDragFloatsTheBar) {
    Launch();
    const std::string bar = BarWindow();
    ASSERT_FALSE(bar.empty());
    ASSERT_TRUE(WaitUntil([&] { return WorkArea() == std::vector<int>{0, 80, 1280, 720}; }, 30s));

    // The camera's grid cell: the rightmost of its colour below the bar (the grid stands at
    // the window's right edge, the live picture left of it).
    const fs::path png = fs::path(VARDOLIN_BINARY).parent_path() / "quickbar_grid.png";
    const auto grid_cell = [](const QImage& shot) {
        for (int x = shot.width() - 1; x >= 0; --x)
            for (int y = 90; y < shot.height(); ++y)
                if (vdl::ui::testkit::CountColour(shot.copy(x, y, 1, 1), qRgb(0x20, 0xC0, 0x60), 12))
                    return QPoint(x - 30, y + 30);
        return QPoint(-1, -1);
    };
    const QImage shot =
        xvfb_->GrabWhenDrawn(png, [&](const QImage& image) { return grid_cell(image).x() >= 0; });
    ASSERT_FALSE(shot.isNull()) << "no screenshot of " << xvfb_->Name();
    const QPoint cell = grid_cell(shot);
    ASSERT_GE(cell.x(), 0) << "no grid cell in " << png;
    Run("xdotool", {"mousemove", std::to_string(cell.x()), std::to_string(cell.y())});
    Run("xdotool", {"click", "1"});
    Run("xdotool", {"mousedown", "1"});
    for (int i = 1; i <= 10; ++i)
        Run("xdotool", {"mousemove", std::to_string(cell.x() + (600 - cell.x()) * i / 10),
                        std::to_string(cell.y() + (40 - cell.y()) * i / 10)});
    Run("xdotool", {"mouseup", "1"});
    std::this_thread::sleep_for(1s);

    // The grip lies left of the buttons, below the menu picture.
    Run("xdotool", {"mousemove", "8", "50"});
    Run("xdotool", {"keydown", "ctrl"});
    Run("xdotool", {"mousedown", "1"});
    for (const char* step : {"100", "300", "500", "640"})
        Run("xdotool", {"mousemove", step, "400"});
    Run("xdotool", {"mouseup", "1"});
    Run("xdotool", {"keyup", "ctrl"});
    EXPECT_TRUE(WaitUntil([&] { return WorkArea() == std::vector<int>{0, 0, 1280, 800}; }, 30s))
        << Run("xprop", {"-root", "_NET_WORKAREA"});
    EXPECT_EQ(Numbers(Run("xprop", {"-id", bar, "_NET_WM_STRUT_PARTIAL"}), 12),
              std::vector<int>(12, 0));

    station_->Signal(SIGTERM);
    ASSERT_TRUE(station_->WaitFinished(60s));
    EXPECT_EQ(station_->ExitCode(), 0);
    const auto stored = vdl::platform::RegistryKey(vdl::platform::RegistryRoot::User,
                                                   "Software\\Quillon\\Miravell2\\QuickBar", false)
                            .ReadBinary("CAMBARDATA");
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 84u);
    EXPECT_EQ((*stored)[4], 5);  // floating
    EXPECT_EQ(vdl::platform::RegistryKey(vdl::platform::RegistryRoot::User,
                                         vdl::ui::kQuickBarListKey, false)
                  .ReadString("0"),
              "Piha");
}

// Another program's panel taking the top edge moves the docked bar down beside it, and the bar
// goes back to the edge when the panel goes: the bar follows the root's _NET_WORKAREA.
TEST_F(QuickBarX11Test, ThePanelOfAnotherProgramMovesTheBarBesideIt) {
    if (Run("/usr/bin/python3", {"-c", "import tkinter; print('tk')"}).find("tk") == std::string::npos)
        GTEST_SKIP() << "no tkinter for the test's panel";
    Launch();
    const std::string bar = BarWindow();
    ASSERT_FALSE(bar.empty());
    ASSERT_TRUE(WaitUntil([&] { return WorkArea() == std::vector<int>{0, 80, 1280, 720}; }, 30s));
    const auto bar_top = [&] {
        // "Position: 0,40 (screen: 0)"
        const std::string out = Run("xdotool", {"getwindowgeometry", bar});
        const auto at = out.find("Position: ");
        if (at == std::string::npos) return -1;
        const auto comma = out.find(',', at);
        return comma == std::string::npos ? -1 : std::atoi(out.c_str() + comma + 1);
    };
    // The window manager may still be placing the bar when the work area has changed.
    EXPECT_TRUE(WaitUntil([&] { return bar_top() == 0; }, 20s)) << bar_top();

    auto panel = std::make_unique<PeerProcess>(
        "/usr/bin/python3",
        std::vector<std::string>{vdl::testing::SourceDir() + "/ui/tests/strutpanel.py", "40",
                                 "Paneeli"},
        vdl::testing::PeerOptions{.environment = {Display()}});
    ASSERT_TRUE(panel->Started());
    EXPECT_TRUE(WaitUntil([&] { return WorkArea() == std::vector<int>{0, 120, 1280, 680}; }, 30s))
        << Run("xprop", {"-root", "_NET_WORKAREA"});
    EXPECT_EQ(Numbers(Run("xprop", {"-id", bar, "_NET_WM_STRUT_PARTIAL"}), 4),
              (std::vector<int>{0, 0, 120, 0}));
    EXPECT_TRUE(WaitUntil([&] { return bar_top() == 40; }, 20s)) << bar_top();

    panel.reset();  // the panel ends: its space comes back and the bar returns to the edge
    EXPECT_TRUE(WaitUntil([&] { return WorkArea() == std::vector<int>{0, 80, 1280, 720}; }, 30s))
        << Run("xprop", {"-root", "_NET_WORKAREA"});
    EXPECT_TRUE(WaitUntil([&] { return bar_top() == 0; }, 20s)) << bar_top();
}

// An always-on-top bar gives way to a full-screen program while that one is active.
TEST_F(QuickBarX11Test, AFullScreenWindowPutsTheBarBelow) {
    Launch();
    const std::string bar = BarWindow();
    ASSERT_FALSE(bar.empty());
    ASSERT_TRUE(WaitUntil([&] { return WorkArea() == std::vector<int>{0, 80, 1280, 720}; }, 30s));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Run("xprop", {"-id", bar, "_NET_WM_STATE"}).find("_NET_WM_STATE_ABOVE") !=
                   std::string::npos;
        },
        20s));
    PeerProcess full(QStandardPaths::findExecutable("xmessage").toStdString(),
                     {"-title", "Koko ruutu", "Koko ruutu"},
                     vdl::testing::PeerOptions{.environment = {Display()}});
    ASSERT_TRUE(full.Started());
    ASSERT_TRUE(WaitUntil(
        [&] { return !Run("xdotool", {"search", "--name", "^Koko ruutu$"}).empty(); }, 20s));
    Run("wmctrl", {"-r", "Koko ruutu", "-b", "add,fullscreen"});
    Run("wmctrl", {"-a", "Koko ruutu"});
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::string state = Run("xprop", {"-id", bar, "_NET_WM_STATE"});
            return state.find("_NET_WM_STATE_BELOW") != std::string::npos &&
                   state.find("_NET_WM_STATE_ABOVE") == std::string::npos;
        },
        20s))
        << Run("xprop", {"-id", bar, "_NET_WM_STATE"});
    full.Kill();
    EXPECT_TRUE(WaitUntil(
        [&] {
            return Run("xprop", {"-id", bar, "_NET_WM_STATE"}).find("_NET_WM_STATE_ABOVE") !=
                   std::string::npos;
        },
        20s))
        << Run("xprop", {"-id", bar, "_NET_WM_STATE"});
}

}  // namespace
