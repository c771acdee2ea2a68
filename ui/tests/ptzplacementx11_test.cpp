// The PTZ and "Extrafunktiot" windows under a virtual X server with the openbox window manager:
// opened from a main window near the top of the screen, each window's frame as the window
// manager reports it (the client's place from xwininfo, the frame's sides from
// _NET_FRAME_EXTENTS) lies inside the root's work area, title bar included, also when another
// program's panel takes the top of the screen.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QStandardPaths>

#include "testing/peerprocess.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"
#include "ui/tests/stationkit.h"
#include "ui/tests/virtualdisplay.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::testing::PeerProcess;
using vdl::ui::testkit::VirtualDisplay;
using vdl::ui::testkit::WaitUntil;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

class PtzPlacementX11Test : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        for (const char* program : {"Xvfb", "openbox", "xprop", "xdotool", "xwininfo"}) {
            if (QStandardPaths::findExecutable(program).isEmpty())
                GTEST_SKIP() << program << " is not installed";
        }
        xvfb_ = std::make_unique<VirtualDisplay>();
        if (!xvfb_->Up()) GTEST_SKIP() << "Xvfb did not come up";
        openbox_ = xvfb_->StartOpenbox("_NET_FRAME_EXTENTS");
        ASSERT_TRUE(openbox_) << "openbox did not manage the screen";
    }
    void TearDown() override {
        shown_.reset();
        panel_.reset();
        openbox_.reset();
        xvfb_.reset();
        TempHome::TearDown();
    }

    std::string Display() const { return "DISPLAY=" + xvfb_->Name(); }
    std::string Run(const char* program, const std::vector<std::string>& args) const {
        return xvfb_->Run(QStandardPaths::findExecutable(program).toStdString(), args);
    }
    // The work area of the first desktop.
    Rect WorkArea() const {
        const auto v = VirtualDisplay::PropertyNumbers(Run("xprop", {"-root", "_NET_WORKAREA"}), 4);
        return v.size() == 4 ? Rect{v[0], v[1], v[2], v[3]} : Rect{};
    }
    // Another program's panel along the top edge whose strut reserves `height` pixels.
    void DockPanel(int height) {
        panel_ = std::make_unique<PeerProcess>(
            "/usr/bin/python3",
            std::vector<std::string>{vdl::testing::SourceDir() + "/ui/tests/strutpanel.py",
                                     std::to_string(height), "Paneeli"},
            vdl::testing::PeerOptions{.environment = {Display()}});
        ASSERT_TRUE(panel_->Started());
        ASSERT_TRUE(WaitUntil([&] { return WorkArea().y == height; }, 30s))
            << Run("xprop", {"-root", "_NET_WORKAREA"});
    }
    // The main window with its frame's top at `top`; its PTZ buttons pressed once it is shown.
    void ShowMainWindowAt(int top) {
        const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
        shown_ = std::make_unique<PeerProcess>(
            (bin / "ptz_shot").string(), std::vector<std::string>{std::to_string(top)},
            vdl::testing::PeerOptions{
                .output = vdl::testing::PeerOutput::kCapture,
                .environment = {Display(), "QT_QPA_PLATFORM=xcb",
                                "VARDOLIN_HOME=" + Home().string(),
                                "VARDOLIN_REGISTRY_USER=" + UserRegistry().string(),
                                "VARDOLIN_REGISTRY_MACHINE=" + MachineRegistry().string(),
                                "LSAN_OPTIONS=suppressions=" + vdl::testing::SourceDir() +
                                    "/scripts/lsan.supp"}});
        ASSERT_TRUE(shown_->Started());
        ASSERT_TRUE(shown_->WaitForOutput("pressed\n", 60s)) << shown_->Printed();
    }
    // The frame of the shown window with this title, as the window manager has it; an empty
    // rectangle while there is no such window or it has no title bar yet.
    Rect Frame(const std::string& title) const {
        const auto ids = xvfb_->ShownWindows("^" + title + "$");
        if (ids.empty()) return {};
        const std::string id = std::to_string(ids.front());
        const auto extents =
            VirtualDisplay::PropertyNumbers(Run("xprop", {"-id", id, "_NET_FRAME_EXTENTS"}), 4);
        // No title bar yet: not framed by the window manager yet.
        if (extents.size() != 4 || extents[2] == 0) return {};
        const QRect inside = xvfb_->ClientArea(ids.front());
        // _NET_FRAME_EXTENTS: left, right, top, bottom.
        return Rect{inside.x() - extents[0], inside.y() - extents[2],
                    inside.width() + extents[0] + extents[1],
                    inside.height() + extents[2] + extents[3]};
    }
    static bool Inside(const Rect& frame, const Rect& area) {
        return frame.width > 0 && frame.x >= area.x && frame.y >= area.y &&
               frame.x + frame.width <= area.x + area.width &&
               frame.y + frame.height <= area.y + area.height;
    }

    std::unique_ptr<VirtualDisplay> xvfb_;
    std::unique_ptr<PeerProcess> openbox_;
    std::unique_ptr<PeerProcess> panel_;
    std::unique_ptr<PeerProcess> shown_;
};

TEST_F(PtzPlacementX11Test, FramesLieInsideTheWorkArea) {
    struct Case {
        const char* what;
        int panel;  // the height a docked panel takes at the top, 0 for none
        int top;    // the main window's frame top
    };
    for (const Case& c : {Case{"main window at 24", 0, 24}, Case{"main window at 0", 0, 0},
                          Case{"panel at the top", 40, 40}}) {
        SCOPED_TRACE(c.what);
        if (c.panel > 0) DockPanel(c.panel);
        ShowMainWindowAt(c.top);
        const Rect area = WorkArea();
        ASSERT_GT(area.width, 0);
        for (const std::string title : {"PTZ", "Extrafunktiot"}) {
            Rect frame;
            EXPECT_TRUE(WaitUntil([&] { return Inside(frame = Frame(title), area); }, 30s))
                << title << " frame " << frame << " work area " << area;
        }
        shown_.reset();
        panel_.reset();
    }
}

}  // namespace
