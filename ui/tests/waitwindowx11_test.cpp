// The stop's wait window on the screen, under a virtual X server with the openbox window
// manager: the station runs as a program with 64 cameras pointed at a listener that takes
// every connection and never answers, so each camera's stop waits on its thread. While the
// cameras stop, after "Pysäytä kaikki" (F4) and at the close by SIGTERM, screenshots of the
// stay-on-top "Pysäytän kamerat..." window show its line of text in its body, not an empty
// window.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QStandardPaths>

#include "testing/localpeers.h"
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

constexpr int kCameras = 64;

// A loopback listener that accepts every connection, keeps it open and never sends a byte.
class SilentListener {
  public:
    explicit SilentListener(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(fd_, 256) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0) continue;
                const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) continue;
                held_.push_back(c);
                ++accepted_;
            }
        });
    }
    ~SilentListener() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int c : held_) ::close(c);
        if (fd_ >= 0) ::close(fd_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    bool Up() const { return fd_ >= 0; }
    int Accepted() const { return accepted_; }

  private:
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::vector<int> held_;  // the accepting thread's only
    std::thread thread_;
};

// Whether a window's body shows a line of text: most of it is one light colour (the window's
// background) and dark pixels of letters lie on it in one band of rows. A body never painted
// shows what the screen held before: here the main window's plain background, with at most the
// edges of the frame.
struct BodyLook {
    bool line = false;
    std::string seen;  // for the failure message
};
BodyLook LookAtBody(const QImage& shot, const QRect& body) {
    BodyLook look;
    const QRect r = body.intersected(shot.rect()).adjusted(4, 4, -4, -4);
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
            const QRgb p = shot.pixel(x, y) & 0xFFFFFF;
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

class WaitWindowX11Test : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        for (const char* program : {"Xvfb", "openbox", "xprop", "xdotool", "xwininfo", "ffmpeg"}) {
            if (QStandardPaths::findExecutable(program).isEmpty())
                GTEST_SKIP() << program << " is not installed";
        }
        xvfb_ = std::make_unique<VirtualDisplay>();
        if (!xvfb_->Up()) GTEST_SKIP() << "Xvfb did not come up";
        openbox_ = xvfb_->StartOpenbox("_NET_ACTIVE_WINDOW");
        ASSERT_TRUE(openbox_) << "openbox did not manage the screen";
        const int port = vdl::testing::FreeLocalPort();
        listener_ = std::make_unique<SilentListener>(port);
        ASSERT_TRUE(listener_->Up());
        fs::create_directories(Home());
        std::vector<std::string> names;
        for (int i = 1; i <= kCameras; ++i) names.push_back("Kamera" + std::to_string(i));
        vdl::ui::testkit::WriteCameras(Home(), names, std::vector<int>(kCameras, port));
    }
    void TearDown() override {
        station_.reset();
        listener_.reset();
        openbox_.reset();
        xvfb_.reset();
        TempHome::TearDown();
    }

    std::string Run(const char* program, const std::vector<std::string>& args) const {
        return xvfb_->Run(QStandardPaths::findExecutable(program).toStdString(), args);
    }
    // The shown window whose title matches; 0 while there is none.
    unsigned long Window(const std::string& pattern) const {
        const auto ids = xvfb_->ShownWindows(pattern);
        return ids.empty() ? 0 : ids.front();
    }
    // The window's inside (without the window manager's frame) on the screen.
    QRect Geometry(unsigned long id) const { return xvfb_->ClientArea(id); }

    struct Shot {
        std::chrono::milliseconds after;  // since the window was first seen
        BodyLook look;
        fs::path png;
    };
    // Screenshots of the wait window from its appearance until it goes (or `limit`); only those
    // taken wholly while it was shown. Empty when it never appeared.
    std::vector<Shot> ShotsOfTheWaitWindow(const std::string& tag, std::chrono::seconds limit) {
        const std::string title = "^Pys.*kamerat\\.\\.\\.$";
        unsigned long id = 0;
        if (!WaitUntil([&] { return (id = Window(title)) != 0; }, 60s)) return {};
        const auto seen = std::chrono::steady_clock::now();
        std::vector<Shot> shots;
        const fs::path png = Temp() / "screen.png";
        for (int n = 0; std::chrono::steady_clock::now() - seen < limit; ++n) {
            const QRect body = Geometry(id);
            const auto at = std::chrono::steady_clock::now();
            const QImage shot = xvfb_->Grab(png);
            if (Window(title) != id || Geometry(id) != body) break;
            if (shot.isNull()) continue;
            Shot s{std::chrono::duration_cast<std::chrono::milliseconds>(at - seen),
                   LookAtBody(shot, body),
                   {}};
            if (!s.look.line) {
                // Kept beside the test program for the failure message.
                s.png = fs::path(VARDOLIN_BINARY).parent_path() /
                        ("waitwindow-" + tag + "-" + std::to_string(n) + ".png");
                fs::copy_file(png, s.png, fs::copy_options::overwrite_existing);
            }
            shots.push_back(std::move(s));
        }
        return shots;
    }
    // Past the first second (the window's own map and paint), every screenshot shows the line;
    // at least two were taken then.
    static void ExpectTheLineThroughout(const std::vector<Shot>& shots) {
        int late = 0;
        for (const Shot& s : shots) {
            if (s.after < 1s) continue;
            ++late;
            EXPECT_TRUE(s.look.line)
                << "no line in the wait window " << s.after.count() << " ms after it showed ("
                << s.look.seen << "): see " << s.png;
        }
        EXPECT_GE(late, 2) << "the stop ended too soon for screenshots (" << shots.size()
                           << " in all)";
    }

    std::unique_ptr<VirtualDisplay> xvfb_;
    std::unique_ptr<PeerProcess> openbox_;
    std::unique_ptr<SilentListener> listener_;
    std::unique_ptr<PeerProcess> station_;
};

TEST_F(WaitWindowX11Test, TheLineIsOnTheScreenWhileTheCamerasStopAndAtTheClose) {
    station_ = std::make_unique<PeerProcess>(
        VARDOLIN_BINARY, std::vector<std::string>{"-AUTOKÄYNNISTYS"},
        vdl::testing::PeerOptions{
            .environment = {
                "DISPLAY=" + xvfb_->Name(), "QT_QPA_PLATFORM=xcb", "VARDOLIN_NO_SPLASH=1",
                "LSAN_OPTIONS=suppressions=" + vdl::testing::SourceDir() + "/scripts/lsan.supp"}});
    ASSERT_TRUE(station_->Started());
    // Every camera has connected and waits for an answer.
    ASSERT_TRUE(WaitUntil([&] { return listener_->Accepted() >= kCameras; }, 180s))
        << listener_->Accepted() << " connections";
    unsigned long main = 0;
    ASSERT_TRUE(WaitUntil([&] { return (main = Window("^Vardolin")) != 0; }, 60s));

    // "Pysäytä kaikki kamerat" (F4), with the pointer (an hourglass meanwhile) in a corner.
    Run("xdotool", {"mousemove", "0", "0"});
    Run("xdotool", {"windowactivate", "--sync", std::to_string(main)});
    Run("xdotool", {"key", "F4"});
    const auto stop_shots = ShotsOfTheWaitWindow("stop", 120s);
    ASSERT_FALSE(stop_shots.empty()) << "no wait window after F4";
    ExpectTheLineThroughout(stop_shots);

    // "Käynnistä kaikki kamerat" (F3), then the close by SIGTERM with every camera waiting.
    const int before = listener_->Accepted();
    Run("xdotool", {"windowactivate", "--sync", std::to_string(main)});
    Run("xdotool", {"key", "F3"});
    ASSERT_TRUE(WaitUntil([&] { return listener_->Accepted() >= before + kCameras; }, 180s))
        << listener_->Accepted() - before << " connections after F3";
    ASSERT_TRUE(station_->Signal(SIGTERM));
    const auto close_shots = ShotsOfTheWaitWindow("close", 120s);
    ASSERT_FALSE(close_shots.empty()) << "no wait window at the close";
    ExpectTheLineThroughout(close_shots);
    ASSERT_TRUE(station_->WaitFinished(120s));
    EXPECT_EQ(station_->ExitCode(), 0);
}

}  // namespace
