// Where the station's windows open, under a virtual X server with the openbox window manager:
// the station runs as the program runs it (dialog_owner_probe), with its own Qt dialogs, and
// the test works its windows as the operator would, with keys sent through the X server. The
// recording player stays on top of the other windows; the windows it opens (the frame's save
// window, the period window, the AVI's save window and compressor chooser) lie above it in the
// window manager's stacking and take the operator's keys. Keys in the player while it converts
// leave the conversion running: the AVI holds every frame of the recording. In "Tallenteet",
// Delete during a copy is refused in a message above the copy's progress window, which stays
// on top; Return answers it and the copy goes on to its end.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QStandardPaths>
#include <QString>

#include "recordings/tests/exportfixtures.h"
#include "recordings/tests/playerfixtures.h"
#include "testing/localpeers.h"
#include "testing/peerprocess.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"
#include "ui/tests/stationkit.h"
#include "ui/tests/virtualdisplay.h"

namespace {

namespace fs = std::filesystem;
namespace pk = vdl::rec::testkit;
using namespace std::chrono_literals;
using vdl::testing::PeerProcess;
using vdl::ui::testkit::VirtualDisplay;
using vdl::ui::testkit::WaitUntil;

// Long enough that the keys sent during the conversion come while it runs.
constexpr int kFrames = 2000;

class DialogOwnerX11Test : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        for (const char* program : {"Xvfb", "openbox", "xprop", "xdotool", "ffprobe"}) {
            if (QStandardPaths::findExecutable(program).isEmpty())
                GTEST_SKIP() << program << " is not installed";
        }
        xvfb_ = std::make_unique<VirtualDisplay>();
        if (!xvfb_->Up()) GTEST_SKIP() << "Xvfb did not come up";
        openbox_ = xvfb_->StartOpenbox("_NET_CLIENT_LIST_STACKING");
        ASSERT_TRUE(openbox_) << "openbox did not manage the screen";
        fs::create_directories(Home() / "Piha");
        // The camera is never started: its recording is all the test needs of it.
        vdl::ui::testkit::WriteCameras(Home(), {"Piha"}, {vdl::testing::FreeLocalPort()});
        pk::WriteClip(Home() / "Piha" / "2026030510.mjpg", pk::rk::Stamp(2026, 3, 5, 10, 0, 0),
                      kFrames);
    }
    void TearDown() override {
        station_.reset();
        openbox_.reset();
        xvfb_.reset();
        TempHome::TearDown();
    }

    std::string Run(const char* program, const std::vector<std::string>& args) const {
        return xvfb_->Run(QStandardPaths::findExecutable(program).toStdString(), args);
    }
    // Starts the station and waits until its driver has done its part of `mode` (see
    // dialog_owner_probe): the window it names.
    unsigned long StartStation(const std::string& mode) {
        const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
        station_ = std::make_unique<PeerProcess>(
            (bin / "dialog_owner_probe").string(), std::vector<std::string>{mode},
            vdl::testing::PeerOptions{.output = vdl::testing::PeerOutput::kCapture,
                                      .environment = {"DISPLAY=" + xvfb_->Name(),
                                                      "QT_QPA_PLATFORM=xcb",
                                                      "VARDOLIN_NO_SPLASH=1",
                                                      "LSAN_OPTIONS=suppressions=" +
                                                          vdl::testing::SourceDir() +
                                                          "/scripts/lsan.supp"}});
        EXPECT_TRUE(station_->Started());
        if (!station_->WaitForOutput("\n", 120s)) return 0;
        const std::string& out = station_->Printed();
        const auto at = out.find(mode == "copy" ? "copying " : "player ");
        return at == std::string::npos ? 0 : std::stoul(out.substr(out.find(' ', at) + 1));
    }
    // The managed windows from the bottom of the stack to its top.
    std::vector<unsigned long> Stacking() const {
        std::string text = Run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        std::vector<unsigned long> ids;
        auto at = text.find('#');
        if (at == std::string::npos) return ids;
        std::istringstream in(text.substr(at + 1));
        for (std::string word; in >> word;) {
            if (word.back() == ',') word.pop_back();
            ids.push_back(std::stoul(word, nullptr, 16));
        }
        return ids;
    }
    // The shown window with this title, other than `other`; 0 while there is none.
    unsigned long Window(const std::string& title, unsigned long other = 0) const {
        for (const unsigned long id : xvfb_->ShownWindows("^" + title + "$"))
            if (id != other) return id;
        return 0;
    }
    // Whether window `upper` lies above window `lower` in the window manager's stacking.
    bool Above(unsigned long upper, unsigned long lower) const {
        const auto ids = Stacking();
        int u = -1, l = -1;
        for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
            if (ids[static_cast<std::size_t>(i)] == upper) u = i;
            if (ids[static_cast<std::size_t>(i)] == lower) l = i;
        }
        return u >= 0 && l >= 0 && u > l;
    }
    // Waits for the window with this title (other than `other`) to show above `owner`, as
    // the focused window; its id, 0 when it did not.
    unsigned long OpensAbove(const std::string& title, unsigned long owner,
                             unsigned long other = 0) const {
        unsigned long id = 0;
        const bool ok = WaitUntil(
            [&] {
                id = Window(title, other);
                return id != 0 && Above(id, owner) &&
                       Run("xdotool", {"getactivewindow"}).find(std::to_string(id)) == 0;
            },
            30s);
        return ok ? id : 0;
    }
    void Keys(const std::vector<std::string>& keys) const {
        std::vector<std::string> args{"key", "--delay", "60"};
        args.insert(args.end(), keys.begin(), keys.end());
        Run("xdotool", args);
    }
    void Type(const std::string& text) const { Run("xdotool", {"type", "--delay", "20", text}); }
    void Activate(unsigned long id) const {
        Run("xdotool", {"windowactivate", "--sync", std::to_string(id)});
    }
    std::string Stack() const {
        std::string text;
        for (auto id : Stacking())
            text += std::to_string(id) + " " + Run("xdotool", {"getwindowname", std::to_string(id)});
        return text;
    }

    std::unique_ptr<VirtualDisplay> xvfb_;
    std::unique_ptr<PeerProcess> openbox_;
    std::unique_ptr<PeerProcess> station_;
};

TEST_F(DialogOwnerX11Test, ThePlayersWindowsOpenAboveItAndItsKeysLeaveAConversionRunning) {
    const unsigned long player = StartStation("player");
    ASSERT_NE(player, 0u) << station_->Printed();
    ASSERT_TRUE(WaitUntil([&] { return Window("Piha") == player; }, 30s)) << Stack();

    // Ctrl+S: the frame's save window, above the player; a name typed there is the file.
    Activate(player);
    Keys({"ctrl+s"});
    const unsigned long save = OpensAbove("Tallenna nykyinen ruutu", player);
    ASSERT_NE(save, 0u) << Stack();
    const fs::path frame = Temp() / "ruutu1.jpg";
    Keys({"ctrl+a"});
    Type(frame.string());
    Keys({"Return"});
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(frame) && fs::file_size(frame) > 0; }, 30s));
    EXPECT_TRUE(WaitUntil([&] { return Window("Tallenna nykyinen ruutu") == 0; }, 30s));
    EXPECT_FALSE(QImage(QString::fromStdString(frame.string())).isNull());

    // "Työkalut" › "Muunna MJPEG -> AVI..." (its last entry): the period window, the AVI's
    // save window and the compressor chooser, each above the player and answered by keys.
    Activate(player);
    Keys({"alt+y", "Up", "Return"});
    ASSERT_NE(OpensAbove("Valitse aikajakso", player), 0u) << Stack();
    Keys({"Return"});  // "Ok": the whole hour
    ASSERT_NE(OpensAbove("Tallenna AVI -tiedosto", player), 0u) << Stack();
    const fs::path avi = Temp() / "tunti.avi";
    Type(avi.string());
    Keys({"Return"});
    ASSERT_NE(OpensAbove("Valitse videon pakkausmenetelmä", player), 0u) << Stack();
    Keys({"Return"});  // the first compressor

    // While it converts, Return, Space and Escape in the player.
    ASSERT_TRUE(WaitUntil([&] { return Window("Muunnetaan MJPEG -> AVI tiedostoksi") != 0; }, 30s))
        << Stack();
    Activate(player);
    Keys({"Return", "space", "Escape", "Return"});
    ASSERT_NE(Window("Muunnetaan MJPEG -> AVI tiedostoksi"), 0u)
        << "the conversion ended before the keys were sent; the recording is too short";
    ASSERT_TRUE(WaitUntil([&] { return Window("Muunnetaan MJPEG -> AVI tiedostoksi") == 0; }, 120s));
    const auto probed = pk::ProbeVideo(avi);
    ASSERT_TRUE(probed.count("nb_read_frames")) << "no readable AVI";
    // From 1 % of the file on, the frame read for the size excepted.
    EXPECT_GE(std::stoi(probed.at("nb_read_frames")), kFrames * 98 / 100 - 2);
    EXPECT_LT(std::stoi(probed.at("nb_read_frames")), kFrames);
    // The player is still open and answers: Escape now closes it.
    EXPECT_EQ(Window("Piha"), player);
    Activate(player);
    Keys({"Escape"});
    EXPECT_TRUE(WaitUntil([&] { return Window("Piha") == 0; }, 30s)) << Stack();

    ASSERT_TRUE(station_->Signal(SIGTERM));
    EXPECT_TRUE(station_->WaitFinished(60s)) << station_->Printed();
}

// A write lease on a file: another process's open of it waits while the lease is held (at
// most the kernel's lease-break time), so a copy of the file stays under way until Release.
class Lease {
  public:
    explicit Lease(const fs::path& file)
        : fd_(::open(file.c_str(), O_WRONLY | O_CLOEXEC)),
          old_(std::signal(SIGIO, SIG_IGN)) {}  // the lease's break is signalled with SIGIO
    ~Lease() {
        Release();
        if (fd_ >= 0) ::close(fd_);
        std::signal(SIGIO, old_);
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    // Fails while another process has the file open.
    bool Take() { return fd_ >= 0 && ::fcntl(fd_, F_SETLEASE, F_WRLCK) == 0; }
    void Release() {
        if (fd_ >= 0) ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    }

  private:
    int fd_;
    void (*old_)(int);
};

TEST_F(DialogOwnerX11Test, DeleteDuringACopyIsRefusedAboveTheCopysProgressWindow) {
    const fs::path recording = Home() / "Piha" / "2026030510.mjpg";
    const auto size = fs::file_size(recording);
    const unsigned long main_window = StartStation("copy");
    ASSERT_NE(main_window, 0u) << station_->Printed();
    const fs::path target = Temp() / "kopiot";
    fs::create_directories(target);
    ASSERT_NE(OpensAbove("Valitse kohdehakemisto", main_window), 0u) << Stack();
    // The copy will wait on the recording's open until the lease goes.
    Lease lease(recording);
    ASSERT_TRUE(WaitUntil([&] { return lease.Take(); }, 30s)) << "no lease: " << std::strerror(errno);
    Keys({"ctrl+a"});
    Type(target.string());
    Keys({"Return"});
    unsigned long progress = 0;
    ASSERT_TRUE(WaitUntil([&] { return (progress = Window("Kopioidaan tiedostoja")) != 0; }, 30s))
        << Stack();
    // Delete in the recordings grid while the copy runs.
    Activate(main_window);
    Keys({"Delete"});
    const unsigned long refusal = OpensAbove("Vardolin Pro", progress, main_window);
    ASSERT_NE(refusal, 0u) << "no message above the copy's progress window\n" << Stack();
    EXPECT_TRUE(Above(progress, main_window)) << Stack();
    Keys({"Return"});
    EXPECT_TRUE(WaitUntil([&] { return Window("Vardolin Pro", main_window) == 0; }, 30s)) << Stack();
    EXPECT_NE(Window("Kopioidaan tiedostoja"), 0u) << Stack();
    // The copy goes on to its end: its progress window goes, the recording is whole in both
    // places.
    lease.Release();
    EXPECT_TRUE(WaitUntil([&] { return Window("Kopioidaan tiedostoja") == 0; }, 60s)) << Stack();
    EXPECT_EQ(fs::file_size(recording), size);
    ASSERT_TRUE(fs::exists(target / recording.filename()));
    EXPECT_EQ(fs::file_size(target / recording.filename()), size);

    ASSERT_TRUE(station_->Signal(SIGTERM));
    EXPECT_TRUE(station_->WaitFinished(60s)) << station_->Printed();
}

}  // namespace
