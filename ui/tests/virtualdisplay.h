#pragma once
// A virtual X server (Xvfb) for the screenshot tests, on a free display number from `base`
// on; stopped when the object goes.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QColor>
#include <QImage>

#include "testing/peerprocess.h"
#include "ui/tests/shotpixels.h"
#include "ui/tests/stationkit.h"

namespace vdl::ui::testkit {

class VirtualDisplay {
  public:
    explicit VirtualDisplay(int base) {
        int display = base + static_cast<int>(::getpid() % 400);
        while (std::filesystem::exists(Socket(display))) ++display;
        name_ = ":" + std::to_string(display);
        xvfb_ = std::make_unique<vdl::testing::PeerProcess>(
            "Xvfb",
            std::vector<std::string>{name_, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        up_ = xvfb_->Started() &&
              WaitUntil([&] { return std::filesystem::exists(Socket(display)); },
                        std::chrono::seconds(20));
    }
    ~VirtualDisplay() {
        xvfb_->Signal(SIGTERM);
        xvfb_->WaitFinished(std::chrono::seconds(10));
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The whole screen into png (ffmpeg's x11grab); a null image when the grab failed.
    QImage Grab(const std::filesystem::path& png) const {
        vdl::testing::PeerProcess grab(
            "ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
                       "1280x800", "-i", name_, "-frames:v", "1", png.string()});
        if (!grab.WaitFinished(std::chrono::seconds(30)) || grab.ExitCode() != 0) return {};
        return QImage(QString::fromStdString(png.string()));
    }

    // False when the server did not come up (the test skips).
    bool Up() const { return up_; }
    const std::string& Name() const { return name_; }

  private:
    static std::string Socket(int display) {
        return "/tmp/.X11-unix/X" + std::to_string(display);
    }
    std::string name_;
    std::unique_ptr<vdl::testing::PeerProcess> xvfb_;
    bool up_ = false;
};

}  // namespace vdl::ui::testkit
