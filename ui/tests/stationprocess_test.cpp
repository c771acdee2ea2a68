// The station as a process: started on a temporary home and registry with two local ffmpeg
// motion-JPEG cameras, closed with SIGTERM; a second copy meanwhile must change nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "testing/localpeers.h"
#include "testing/peerprocess.h"
#include "testing/temphome.h"
#include "ui/tests/stationkit.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every stored byte of a registry root, by value path.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = Slurp(e.path());
    return out;
}

bool HasHourFile(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.path().extension() == ".mjpg" && e.file_size(ec) > 0) return true;
    return false;
}

class StationProcessTest : public vdl::testing::TempHome {
  protected:
    void SetUp() override {
        TempHome::SetUp();
        fs::create_directories(Home());
        ports_ = {vdl::testing::FreeLocalPort(), vdl::testing::FreeLocalPort()};
        for (int p : ports_)
            cameras_.push_back(std::make_unique<vdl::testing::FfmpegMjpegServer>(
                p, vdl::testing::FfmpegMjpegServer::Options{
                       .size = "320x240", .rate = 10, .restart = true}));
        vdl::ui::testkit::WriteCameras(Home(), {"Piha", "Katu"}, ports_);
    }
    void TearDown() override {
        for (auto& p : stations_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
        cameras_.clear();
        TempHome::TearDown();
    }

    QProcess& Launch(const QStringList& args, const QProcessEnvironment& extra = {}) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("VARDOLIN_NO_SPLASH", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        for (const auto& k : extra.keys()) env.insert(k, extra.value(k));
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        vdl::testing::EndWithTest(*p);
        p->start(VARDOLIN_BINARY, args);
        EXPECT_TRUE(p->waitForStarted(10000));
        stations_.push_back(std::move(p));
        return *stations_.back();
    }
    bool CamerasRecording() const {
        for (const char* name : {"Piha", "Katu"}) {
            if (!fs::exists(Home() / name / "lastpic.jpg") || !HasHourFile(Home() / name))
                return false;
        }
        return true;
    }
    fs::path SettingsKey() const { return UserRegistry() / "Software" / "Quillon" / "MiravellPro"; }

    std::vector<int> ports_;
    std::vector<std::unique_ptr<vdl::testing::FfmpegMjpegServer>> cameras_;
    std::vector<std::unique_ptr<QProcess>> stations_;
};

TEST_F(StationProcessTest, StartsRecordsKeepsOneCopyAndSavesOnSigterm) {
    QProcess& station = Launch({QString::fromUtf8("-AUTOKÄYNNISTYS")});
    ASSERT_TRUE(vdl::ui::testkit::WaitUntil([&] {
        return Slurp(Home() / "events.txt").find("Vardolin Professional käynnistetty") !=
               std::string::npos;
    }));
    ASSERT_TRUE(vdl::ui::testkit::WaitUntil([&] { return CamerasRecording(); }, 90s))
        << "no hour files or lastpic.jpg from the two cameras";

    // A second copy runs its initialisation and ends without touching any stored byte.
    const auto before = Snapshot(UserRegistry());
    QProcess& second = Launch({});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(Snapshot(UserRegistry()), before);
    EXPECT_EQ(station.state(), QProcess::Running);

    // The close writes the four records back.
    for (const char* v : {"CONFIG", "EXTRA", "EXTRA1", "DISKMAN"}) fs::remove(SettingsKey() / v);
    ASSERT_EQ(::kill(static_cast<pid_t>(station.processId()), SIGTERM), 0);
    ASSERT_TRUE(station.waitForFinished(60000));
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.exitCode(), 0);
    for (const char* v : {"CONFIG", "EXTRA", "EXTRA1", "DISKMAN"})
        EXPECT_TRUE(fs::exists(SettingsKey() / v)) << v;
}

// A picture of the main window with the two cameras running, under a virtual X server.
TEST_F(StationProcessTest, ScreenshotUnderXvfb) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "Xvfb is not installed: no screenshot";
    int display = 90 + static_cast<int>(::getpid() % 400);
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(display))) ++display;
    const QString name = QString(":%1").arg(display);
    QProcess xvfb;
    vdl::testing::EndWithTest(xvfb);
    xvfb.start("Xvfb", {name, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb.waitForStarted(10000));
    if (!vdl::ui::testkit::WaitUntil(
            [&] { return fs::exists("/tmp/.X11-unix/X" + std::to_string(display)); }, 20s)) {
        xvfb.kill();
        GTEST_SKIP() << "Xvfb did not come up on " << name.toStdString();
    }
    QProcessEnvironment env;
    env.insert("DISPLAY", name);
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The X11 plugin's D-Bus connection keeps a buffer past exit; that is the library's.
    env.insert("LSAN_OPTIONS", "suppressions=" VDL_SOURCE_DIR "/scripts/lsan.supp");
    QProcess& station = Launch({QString::fromUtf8("-AUTOKÄYNNISTYS")}, env);
    ASSERT_TRUE(vdl::ui::testkit::WaitUntil([&] { return CamerasRecording(); }, 90s));
    std::this_thread::sleep_for(2s);  // let a few frames reach the window

    const fs::path png = fs::path(VARDOLIN_BINARY).parent_path() / "station.png";
    QProcess grab;
    vdl::testing::EndWithTest(grab);
    grab.start("ffmpeg",
               {"-hide_banner", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size",
                "1280x800", "-i", name, "-frames:v", "1", QString::fromStdString(png.string())});
    ASSERT_TRUE(grab.waitForFinished(30000));
    EXPECT_EQ(grab.exitCode(), 0);
    EXPECT_GT(fs::file_size(png), 1000u);

    ::kill(static_cast<pid_t>(station.processId()), SIGTERM);
    EXPECT_TRUE(station.waitForFinished(60000));
    EXPECT_EQ(station.exitCode(), 0);
    xvfb.terminate();
    xvfb.waitForFinished(10000);
}

}  // namespace
