// The stop's wait window on the screen, under a virtual X server: the station runs as a program
// with 64 cameras pointed at a listener that takes every connection and never answers, so each
// camera's stop waits on its thread, and the listener sees when each camera has stopped. While
// the cameras stop, after "Pysäytä kaikki" (F4) and at the close by SIGTERM, screenshots of the
// stay-on-top "Pysäytän kamerat..." window show its line of text in its body, not an empty
// window; where the window manager keeps the window off the screen, the close does not wait for
// it.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QStandardPaths>

#include "testing/peerprocess.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"
#include "ui/dialogs/twaitform.h"
#include "ui/tests/silentlistener.h"
#include "ui/tests/stationkit.h"
#include "ui/tests/virtualdisplay.h"
#include "ui/tests/x11screen.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::testing::PeerProcess;
using vdl::ui::testkit::SilentListener;
using vdl::ui::testkit::VirtualDisplay;
using vdl::ui::testkit::WaitUntil;
using vdl::ui::testkit::X11Screen;

constexpr int kCameras = 64;

// Whether a window's body shows a line of text: most of it is one light colour (the window's
// background) and dark pixels of letters lie on it in one band of rows. A body never painted
// shows what the screen held before: here the main window's plain background, with at most the
// edges of the frame.
struct BodyLook {
    bool line = false;
    std::string seen;  // for the failure message
};
BodyLook LookAtBody(const QImage& body) {
    BodyLook look;
    const QRect r = body.rect().adjusted(4, 4, -4, -4);
    if (r.width() < 100 || r.height() < 10) {
        look.seen = "no body on the screen";
        return look;
    }
    std::map<QRgb, int> colours;
    int dark = 0;
    int first_dark_row = -1, last_dark_row = -1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        int dark_in_row = 0;
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = body.pixel(x, y) & 0xFFFFFF;
            ++colours[p];
            if (qRed(p) < 110 && qGreen(p) < 110 && qBlue(p) < 110) ++dark_in_row;
        }
        dark += dark_in_row;
        if (dark_in_row > 0) {
            if (first_dark_row < 0) first_dark_row = y;
            last_dark_row = y;
        }
    }
    const auto most =
        std::max_element(colours.begin(), colours.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    const bool plain = most->second * 10 >= r.width() * r.height() * 6 && qGray(most->first) > 150;
    const bool one_band = first_dark_row >= 0 && last_dark_row - first_dark_row < 30;
    look.line = plain && one_band && dark >= 300;
    look.seen = std::to_string(dark) + " dark pixels in rows " + std::to_string(first_dark_row) +
                ".." + std::to_string(last_dark_row) + " of " + std::to_string(r.top()) + ".." +
                std::to_string(r.bottom());
    return look;
}

using Clock = SilentListener::Clock;

std::chrono::milliseconds Ms(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d);
}

class WaitWindowX11Test : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        for (const char* program : {"Xvfb", "openbox", "xprop", "xdotool", "xwininfo", "wmctrl"}) {
            if (QStandardPaths::findExecutable(program).isEmpty())
                GTEST_SKIP() << program << " is not installed";
        }
        xvfb_ = std::make_unique<VirtualDisplay>();
        if (!xvfb_->Up()) GTEST_SKIP() << "Xvfb did not come up";
        screen_ = std::make_unique<X11Screen>(xvfb_->Name());
        ASSERT_TRUE(screen_->Up());
        listener_ = std::make_unique<SilentListener>();
        ASSERT_TRUE(listener_->Up());
        const int port = listener_->Port();
        fs::create_directories(Home());
        std::vector<std::string> names;
        for (int i = 1; i <= kCameras; ++i) names.push_back("Kamera" + std::to_string(i));
        vdl::ui::testkit::WriteCameras(Home(), names, std::vector<int>(kCameras, port));
    }
    void TearDown() override {
        station_.reset();
        listener_.reset();
        openbox_.reset();
        screen_.reset();
        xvfb_.reset();
        TempHome::TearDown();
    }

    void StartOpenbox() {
        openbox_ = xvfb_->StartOpenbox("_NET_WM_DESKTOP");
        ASSERT_TRUE(openbox_) << "openbox did not manage the screen";
    }
    // The station with every camera started and waiting for an answer.
    void StartStation(std::vector<std::string> args) {
        args.insert(args.begin(), "-AUTOKÄYNNISTYS");
        station_ = std::make_unique<PeerProcess>(
            VARDOLIN_BINARY, args,
            vdl::testing::PeerOptions{
                .environment = {"DISPLAY=" + xvfb_->Name(), "QT_QPA_PLATFORM=xcb",
                                "VARDOLIN_NO_SPLASH=1",
                                "LSAN_OPTIONS=suppressions=" + vdl::testing::SourceDir() +
                                    "/scripts/lsan.supp"}});
        ASSERT_TRUE(station_->Started());
        ASSERT_TRUE(WaitUntil([&] { return listener_->Accepted() >= kCameras; }, 180s))
            << listener_->Accepted() << " connections";
    }
    void ExpectCleanEnd() {
        ASSERT_TRUE(station_->WaitFinished(120s));
        EXPECT_EQ(station_->ExitCode(), 0);
    }

    std::string Run(const char* program, const std::vector<std::string>& args) const {
        return xvfb_->Run(QStandardPaths::findExecutable(program).toStdString(), args);
    }
    // The shown window whose title matches; 0 while there is none.
    unsigned long Window(const std::string& pattern) const {
        const auto ids = xvfb_->ShownWindows(pattern);
        return ids.empty() ? 0 : ids.front();
    }
    unsigned long MainWindow() const {
        unsigned long main = 0;
        WaitUntil([&] { return (main = Window("^Vardolin")) != 0; }, 60s);
        return main;
    }

    // The cameras' stop that began at `since`: when each camera's connection ended.
    struct Stop {
        std::vector<Clock::time_point> ends;
        // From `since` to the first camera's end and to the last one's.
        std::chrono::milliseconds first{0}, last{0};
    };
    Stop StopSince(Clock::time_point since, std::chrono::seconds limit = 120s) const {
        Stop stop;
        WaitUntil([&] { return listener_->EndsSince(since).size() >= kCameras; }, limit);
        stop.ends = listener_->EndsSince(since);
        if (!stop.ends.empty()) {
            stop.first = Ms(stop.ends.front() - since);
            stop.last = Ms(stop.ends.back() - since);
        }
        return stop;
    }

    struct Shot {
        Clock::time_point begun, ended;
        BodyLook look;
        QImage body;  // kept only when it shows no line
    };
    // Screenshots of the wait window's body from its appearance until every camera but one has
    // stopped since `since`. Empty when it never appeared.
    std::vector<Shot> ShotsOfTheWaitWindow(Clock::time_point since) const {
        const std::string title = "^Pys.*kamerat\\.\\.\\.$";
        unsigned long id = 0;
        if (!WaitUntil([&] { return (id = Window(title)) != 0; }, 60s)) return {};
        // Its inside, without the window manager's frame.
        const QRect body = xvfb_->ClientArea(id);
        std::vector<Shot> shots;
        const auto deadline = Clock::now() + 120s;
        while (listener_->EndsSince(since).size() < kCameras - 1 && Clock::now() < deadline) {
            Shot s;
            s.begun = Clock::now();
            const QImage image = screen_->Grab(body);
            s.ended = Clock::now();
            if (image.isNull()) continue;
            s.look = LookAtBody(image);
            if (!s.look.line) s.body = image;
            shots.push_back(std::move(s));
        }
        return shots;
    }
    // Every screenshot taken wholly while the cameras stopped, after the first camera's end and
    // before the one but last (the window is hidden once the last has stopped), shows the line;
    // a good many were taken.
    void ExpectTheLineWhileTheCamerasStop(const std::vector<Shot>& shots, Clock::time_point since,
                                          const std::string& tag) const {
        const auto ends = listener_->EndsSince(since);
        ASSERT_GE(ends.size(), kCameras - 1u) << "the cameras did not stop (" << tag << ")";
        int judged = 0, blank = 0;
        for (const Shot& s : shots) {
            if (s.begun < ends.front() || s.ended > ends[kCameras - 2]) continue;
            ++judged;
            if (s.look.line) continue;
            if (blank++ > 0) continue;
            // The first one kept beside the test program for the failure message.
            const fs::path png =
                fs::path(VARDOLIN_BINARY).parent_path() / ("waitwindow-" + tag + ".png");
            s.body.save(QString::fromStdString(png.string()));
            ADD_FAILURE() << "no line in the wait window " << Ms(s.begun - ends.front()).count()
                          << " ms into the stop (" << s.look.seen << "): see " << png;
        }
        std::cout << tag << ": " << judged << " screenshots while the cameras stopped, of "
                  << shots.size() << "; the stop took " << Ms(ends.back() - ends.front()).count()
                  << " ms\n";
        EXPECT_EQ(blank, 0) << "of " << judged << " screenshots (" << tag << ")";
        EXPECT_GE(judged, 10) << "screenshots while the cameras stopped (" << tag << "), of "
                              << shots.size() << " in all";
    }

    std::unique_ptr<VirtualDisplay> xvfb_;
    std::unique_ptr<X11Screen> screen_;
    std::unique_ptr<PeerProcess> openbox_;
    std::unique_ptr<SilentListener> listener_;
    std::unique_ptr<PeerProcess> station_;
};

TEST_F(WaitWindowX11Test, TheLineIsOnTheScreenWhileTheCamerasStopAndAtTheClose) {
    ASSERT_NO_FATAL_FAILURE(StartOpenbox());
    ASSERT_NO_FATAL_FAILURE(StartStation({}));
    const unsigned long main = MainWindow();
    ASSERT_NE(main, 0u);

    // "Pysäytä kaikki kamerat" (F4), with the pointer (an hourglass meanwhile) in a corner.
    Run("xdotool", {"mousemove", "0", "0"});
    Run("xdotool", {"windowactivate", "--sync", std::to_string(main)});
    const auto f4 = Clock::now();
    Run("xdotool", {"key", "F4"});
    const auto stop_shots = ShotsOfTheWaitWindow(f4);
    ASSERT_FALSE(stop_shots.empty()) << "no wait window after F4";
    ExpectTheLineWhileTheCamerasStop(stop_shots, f4, "stop");

    // "Käynnistä kaikki kamerat" (F3), then the close by SIGTERM with every camera waiting.
    const int before = listener_->Accepted();
    Run("xdotool", {"windowactivate", "--sync", std::to_string(main)});
    Run("xdotool", {"key", "F3"});
    ASSERT_TRUE(WaitUntil([&] { return listener_->Accepted() >= before + kCameras; }, 180s))
        << listener_->Accepted() - before << " connections after F3";
    const auto term = Clock::now();
    ASSERT_TRUE(station_->Signal(SIGTERM));
    const auto close_shots = ShotsOfTheWaitWindow(term);
    ASSERT_FALSE(close_shots.empty()) << "no wait window at the close";
    ExpectTheLineWhileTheCamerasStop(close_shots, term, "close");
    ExpectCleanEnd();
}

// Where the window system shows the wait window, its line is on the screen before the cameras
// stop at the close: with the station minimised (the window manager shows a window transient for
// an iconic one), and with no window manager at all (the window is mapped at once).
TEST_F(WaitWindowX11Test, TheLineIsOnTheScreenAtTheCloseOfAMinimisedStation) {
    ASSERT_NO_FATAL_FAILURE(StartOpenbox());
    ASSERT_NO_FATAL_FAILURE(StartStation({"-PIENENNÄ"}));
    const auto term = Clock::now();
    ASSERT_TRUE(station_->Signal(SIGTERM));
    const auto shots = ShotsOfTheWaitWindow(term);
    ASSERT_FALSE(shots.empty()) << "no wait window at the close";
    ExpectTheLineWhileTheCamerasStop(shots, term, "minimised");
    ExpectCleanEnd();
}

TEST_F(WaitWindowX11Test, TheLineIsOnTheScreenAtTheCloseWithoutAWindowManager) {
    ASSERT_NO_FATAL_FAILURE(StartStation({}));
    const auto term = Clock::now();
    ASSERT_TRUE(station_->Signal(SIGTERM));
    const auto shots = ShotsOfTheWaitWindow(term);
    ASSERT_FALSE(shots.empty()) << "no wait window at the close";
    ExpectTheLineWhileTheCamerasStop(shots, term, "no window manager");
    ExpectCleanEnd();
}

// With the main window on another desktop the window manager puts the wait window there too,
// and no one sees it: the cameras begin to stop at once instead of after the wait for the window
// system to show it.
TEST_F(WaitWindowX11Test, TheCloseDoesNotWaitForAWaitWindowOnAnotherDesktop) {
    ASSERT_NO_FATAL_FAILURE(StartOpenbox());
    ASSERT_NO_FATAL_FAILURE(StartStation({}));
    const unsigned long main = MainWindow();
    ASSERT_NE(main, 0u);
    ASSERT_GE(VirtualDisplay::PropertyNumbers(Run("xprop", {"-root", "_NET_NUMBER_OF_DESKTOPS"}), 1)
                  .at(0),
              2);
    Run("wmctrl", {"-i", "-r", std::to_string(main), "-t", "1"});
    ASSERT_TRUE(WaitUntil([&] { return Window("^Vardolin") == 0; }, 30s))
        << "the main window is still on the screen";
    ASSERT_EQ(VirtualDisplay::PropertyNumbers(Run("xprop", {"-root", "_NET_CURRENT_DESKTOP"}), 1),
              std::vector<int>{0});

    const auto term = Clock::now();
    ASSERT_TRUE(station_->Signal(SIGTERM));
    const Stop stop = StopSince(term);
    ASSERT_EQ(stop.ends.size(), static_cast<std::size_t>(kCameras));
    std::cout << "first camera stopped " << stop.first.count() << " ms after SIGTERM, the last "
              << stop.last.count() << " ms\n";
    EXPECT_LT(stop.first, vdl::ui::Twaitform::kShowBound / 2)
        << "the close waited for the wait window on another desktop";
    ExpectCleanEnd();
}

}  // namespace
