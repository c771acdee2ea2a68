#pragma once
// A virtual X server (Xvfb) for the screenshot tests, on a display number of its own; stopped
// when the object goes.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QRect>

#include "testing/peerprocess.h"
#include "ui/tests/shotpixels.h"
#include "ui/tests/stationkit.h"

namespace vdl::ui::testkit {

class VirtualDisplay {
  public:
    // The server picks the number itself (-displayfd): the first one whose sockets it can
    // bind, so no two servers, whichever tests started them, ever share one; it prints the
    // number once it takes connections. A number chosen beforehand from the sockets that exist
    // could be taken meanwhile by another test's server starting at the same moment: the test
    // then talked to that server, and lost it when the other test ended.
    VirtualDisplay() {
        xvfb_ = std::make_unique<vdl::testing::PeerProcess>(
            "Xvfb",
            std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1280x800x24",
                                     "-nolisten", "tcp"},
            vdl::testing::PeerOptions{.output = vdl::testing::PeerOutput::kCapture});
        if (!xvfb_->Started() || !xvfb_->WaitForOutput("\n", std::chrono::seconds(20))) return;
        const std::string& printed = xvfb_->Printed();
        const auto digits = printed.find_first_not_of("0123456789");
        if (digits == 0 || printed[digits] != '\n') return;
        name_ = ":" + printed.substr(0, digits);
        up_ = true;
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

    // Grabs the screen into png each time `shown` (a screenshot program, its output captured)
    // reports a finished repaint (ui/tests/shots/paintreport.h), until `complete` accepts the
    // picture; then returns it. Returns the last picture (null when none was grabbed) once the
    // program ended or `limit` passed without a repaint that completes the picture.
    template <class Complete>
    QImage GrabWhenPainted(vdl::testing::PeerProcess& shown, const std::filesystem::path& png,
                           Complete complete,
                           std::chrono::seconds limit = std::chrono::seconds(180)) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        QImage shot;
        for (int seen = 0;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 ||
                !shown.WaitForOutput("painted " + std::to_string(seen + 1) + "\n", left))
                return shot;
            seen = LastPaint(shown.Printed());
            shot = Grab(png);
            if (!shot.isNull() && complete(shot)) return shot;
        }
    }

    // Grabs the screen into png each time its pixels have changed (the server's damage reports,
    // printed by the screen_damage program beside the test program), from the screen as it is
    // now, until `complete` accepts the picture; then returns it. For windows that report no
    // paints of their own (the station itself). Returns the last picture (null when none was
    // grabbed) once `limit` passed without a change that completes the picture.
    template <class Complete>
    QImage GrabWhenDrawn(const std::filesystem::path& png, Complete complete,
                         std::chrono::seconds limit = std::chrono::seconds(180)) const {
        vdl::testing::PeerProcess watch(
            (std::filesystem::canonical("/proc/self/exe").parent_path() / "screen_damage").string(),
            {},
            vdl::testing::PeerOptions{.output = vdl::testing::PeerOutput::kCapture,
                                      .environment = {"DISPLAY=" + name_}});
        if (!watch.Started()) return {};
        return GrabWhenPainted(watch, png, complete, limit);
    }

    // What an X client program (xprop, xdotool, xwininfo) prints on this display.
    std::string Run(const std::string& program, const std::vector<std::string>& args) const {
        vdl::testing::PeerProcess p(
            program, args,
            vdl::testing::PeerOptions{.output = vdl::testing::PeerOutput::kCapture,
                                      .environment = {"DISPLAY=" + name_}});
        return p.ReadAll(std::chrono::seconds(20));
    }

    // The shown windows whose titles match the pattern (xdotool's regular expression), first
    // to last; none while there is none.
    std::vector<unsigned long> ShownWindows(const std::string& pattern) const {
        std::istringstream found(
            Run("xdotool", {"search", "--onlyvisible", "--name", pattern}));
        std::vector<unsigned long> ids;
        for (unsigned long id = 0; found >> id;) ids.push_back(id);
        return ids;
    }
    // The window's inside (without the window manager's frame) on the screen, as xwininfo
    // gives it; empty for a window that is gone.
    QRect ClientArea(unsigned long id) const {
        const std::string info = Run("xwininfo", {"-id", std::to_string(id)});
        const auto field = [&](const char* name) {
            std::smatch m;
            const std::regex pattern(std::string(name) + R"(:\s*(-?\d+))");
            return std::regex_search(info, m, pattern) ? std::atoi(m[1].str().c_str()) : 0;
        };
        return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                field("Height")};
    }

    // The first `count` numbers after the '=' of an xprop line such as
    // "_NET_WORKAREA(CARDINAL) = 0, 80, 1280, 720"; fewer when the property is missing.
    static std::vector<int> PropertyNumbers(const std::string& text, std::size_t count) {
        std::vector<int> v;
        auto at = text.find('=');
        if (at == std::string::npos) return v;
        while (v.size() < count) {
            at = text.find_first_of("0123456789", at);
            if (at == std::string::npos) break;
            std::size_t used = 0;
            v.push_back(std::stoi(text.substr(at), &used));
            at += used;
        }
        return v;
    }

    // openbox on this display, once it manages the screen: its root window lists `supported`
    // (an EWMH atom the test needs, such as _NET_FRAME_EXTENTS). Null when it did not start or
    // did not get that far within 20 s.
    std::unique_ptr<vdl::testing::PeerProcess> StartOpenbox(const std::string& supported) const {
        auto openbox = std::make_unique<vdl::testing::PeerProcess>(
            "/usr/bin/openbox", std::vector<std::string>{},
            vdl::testing::PeerOptions{.environment = {"DISPLAY=" + name_}});
        if (!openbox->Started() ||
            !WaitUntil(
                [&] {
                    return Run("xprop", {"-root", "_NET_SUPPORTED"}).find(supported) !=
                           std::string::npos;
                },
                std::chrono::seconds(20)))
            return nullptr;
        return openbox;
    }

    // False when the server did not come up (the test skips).
    bool Up() const { return up_; }
    const std::string& Name() const { return name_; }

  private:
    // The number of the last "painted N" line in a screenshot program's output.
    static int LastPaint(const std::string& printed) {
        const auto at = printed.rfind("painted ");
        return at == std::string::npos ? 0 : std::atoi(printed.c_str() + at + 8);
    }
    std::string name_;
    std::unique_ptr<vdl::testing::PeerProcess> xvfb_;
    bool up_ = false;
};

}  // namespace vdl::ui::testkit
