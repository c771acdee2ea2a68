// The Debian package as an operator gets it: packed by CPack from this build tree, unpacked
// with dpkg-deb into a folder of its own and checked by lintian and desktop-file-validate; then
// its programs run from there: the station records a local camera, starts the installed reader
// for an encoded-video recording, and opens the installed manual with the desktop's PDF viewer
// on F1, all without writing anything under the installed tree.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QLibraryInfo>
#include <QStandardPaths>

#include "reader/tests/readerfixtures.h"
#include "remote/tests/remoteclient.h"
#include "remote/tremoterequestrec.h"
#include "testing/localpeers.h"
#include "testing/peerprocess.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"
#include "ui/tests/stationkit.h"
#include "ui/tests/virtualdisplay.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::testing::PeerOptions;
using vdl::testing::PeerOutput;
using vdl::testing::PeerProcess;
using vdl::ui::testkit::HasHourFile;
using vdl::ui::testkit::Slurp;
using vdl::ui::testkit::WaitUntil;

struct Ran {
    int rc = -1;
    std::string out;  // standard output and error
};

Ran RunProgram(const std::vector<std::string>& argv, std::chrono::seconds limit = 300s,
               const std::vector<std::string>& env = {}) {
    const std::string program =
        argv[0].find('/') == std::string::npos
            ? QStandardPaths::findExecutable(QString::fromStdString(argv[0])).toStdString()
            : argv[0];
    PeerProcess p(program, {argv.begin() + 1, argv.end()},
                  PeerOptions{.output = PeerOutput::kMerged, .environment = env});
    Ran r;
    if (!p.Started()) {
        r.out = argv[0] + " did not start";
        return r;
    }
    r.out = p.ReadAll(limit);
    if (p.ExitedNormally()) r.rc = p.ExitCode();
    return r;
}

// The build tree this test program belongs to (it lies in <build>/packaging).
fs::path BuildTree() {
    return fs::canonical("/proc/self/exe").parent_path().parent_path();
}

// A `set(NAME "value")` of a build tree's CPack configuration (this test's own by default).
std::string CPackSetting(const std::string& name, const fs::path& tree = BuildTree()) {
    const std::string text = Slurp(tree / "CPackConfig.cmake");
    std::smatch m;
    const std::regex set("set\\(" + name + " \"([^\"]*)\"\\)");
    return std::regex_search(text, m, set) ? m[1].str() : std::string();
}

// Every file of a tree with its size and time of change, to tell that nothing was written.
std::map<std::string, std::string> TreeState(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        out[fs::relative(e.path(), root).string()] =
            std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
            std::to_string(st.st_mtim.tv_nsec) + " c" + std::to_string(st.st_ctim.tv_sec) + "." +
            std::to_string(st.st_ctim.tv_nsec);
    }
    return out;
}

// The package, made once for the suite.
struct Package {
    std::unique_ptr<vdl::testing::TempDir> dir;
    std::string version;
    fs::path deb;
    fs::path root;  // dpkg-deb -x into here
    std::string listing;
    std::string control;
    std::string failure;  // why there is no package
};

Package* package = nullptr;

class InstalledPackageTest : public vdl::testing::TempHome {
  protected:
    static void SetUpTestSuite() {
        package = new Package;
        Package& p = *package;
        p.dir = std::make_unique<vdl::testing::TempDir>();
        p.version = CPackSetting("CPACK_PACKAGE_VERSION");
        const fs::path out = p.dir->path() / "out";
        const Ran packed =
            RunProgram({"cpack", "--config", (BuildTree() / "CPackConfig.cmake").string(), "-B",
                        out.string()});
        p.deb = out / ("vardolin_" + p.version + "_amd64.deb");
        if (packed.rc != 0 || !fs::exists(p.deb)) {
            p.failure = "cpack: " + packed.out;
            return;
        }
        p.root = p.dir->path() / "root";
        const Ran unpacked = RunProgram({"dpkg-deb", "-x", p.deb.string(), p.root.string()});
        if (unpacked.rc != 0) p.failure = "dpkg-deb -x: " + unpacked.out;
        p.listing = RunProgram({"dpkg-deb", "-c", p.deb.string()}).out;
        p.control = RunProgram({"dpkg-deb", "-f", p.deb.string()}).out;
    }
    static void TearDownTestSuite() {
        delete package;
        package = nullptr;
    }
    void SetUp() override {
        TempHome::SetUp();
        ASSERT_TRUE(package->failure.empty()) << package->failure;
        fs::create_directories(Home());
    }

    static const Package& P() { return *package; }
    static fs::path Installed(const std::string& rel) { return P().root / rel; }
    static std::string ControlField(const std::string& name) {
        std::smatch m;
        const std::regex field("(^|\n)" + name + ": ([^\n]*)");
        return std::regex_search(P().control, m, field) ? m[2].str() : std::string();
    }

    // One local motion-JPEG camera, "Piha", written into the station's camera list.
    void OneCamera() {
        port_ = vdl::testing::FreeLocalPort();
        camera_ = std::make_unique<vdl::testing::FfmpegMjpegServer>(
            port_, vdl::testing::FfmpegMjpegServer::Options{
                       .size = "320x240", .rate = 10, .restart = true, .colour = "0x20C060"});
        vdl::ui::testkit::WriteCameras(Home(), {"Piha"}, {port_});
    }
    std::unique_ptr<PeerProcess> Station(const std::vector<std::string>& env) {
        std::vector<std::string> all{"VARDOLIN_NO_SPLASH=1"};
        all.insert(all.end(), env.begin(), env.end());
        auto s = std::make_unique<PeerProcess>(Installed("usr/bin/vardolin").string(),
                                               std::vector<std::string>{"-AUTOKÄYNNISTYS"},
                                               PeerOptions{.environment = all});
        EXPECT_TRUE(s->Started());
        return s;
    }
    bool Recording() const {
        return fs::exists(Home() / "Piha" / "lastpic.jpg") && HasHourFile(Home() / "Piha", 1000);
    }
    static void Close(PeerProcess& station) {
        ASSERT_TRUE(station.Signal(SIGTERM));
        ASSERT_TRUE(station.WaitFinished(60s));
        EXPECT_TRUE(station.ExitedNormally());
        EXPECT_EQ(station.ExitCode(), 0);
    }

    int port_ = 0;
    std::unique_ptr<vdl::testing::FfmpegMjpegServer> camera_;
};

TEST_F(InstalledPackageTest, HoldsTheProgramsAndFilesInTheirPlacesWithFoundDependencies) {
    ASSERT_FALSE(P().version.empty());
    struct Entry {
        const char* path;
        bool executable;
    };
    const std::vector<Entry> files = {
        {"usr/bin/vardolin", true},
        // The reader serves the station only: not a command on the PATH.
        {"usr/libexec/vardolin/vdlmread", true},
        {"usr/share/vardolin/userman.pdf", false},
        {"usr/share/applications/vardolin.desktop", false},
        {"usr/share/icons/hicolor/scalable/apps/vardolin.svg", false},
        {"usr/share/doc/vardolin/copyright", false},
        {"usr/share/doc/vardolin/changelog.gz", false},
    };
    for (const Entry& e : files) {
        SCOPED_TRACE(e.path);
        EXPECT_NE(P().listing.find(std::string(" ./") + e.path + "\n"), std::string::npos)
            << P().listing;
        struct stat st {};
        ASSERT_EQ(::stat(Installed(e.path).c_str(), &st), 0);
        EXPECT_EQ((st.st_mode & 0111) != 0, e.executable);
    }
    // Nothing else in the programs' folder, and files only where they belong.
    int in_bin = 0;
    for (const auto& entry : fs::directory_iterator(Installed("usr/bin"))) {
        ++in_bin;
        EXPECT_EQ(entry.path().filename(), "vardolin");
    }
    EXPECT_EQ(in_bin, 1);
    std::istringstream lines(P().listing);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find(" ./");
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_TRUE(line.compare(at, 7, " ./usr/") == 0 || line.ends_with(" ./")) << line;
        // Owned by root as every packaged file is.
        EXPECT_NE(line.find(" root/root "), std::string::npos) << line;
    }

    EXPECT_EQ(ControlField("Package"), "vardolin");
    EXPECT_EQ(ControlField("Version"), P().version);
    EXPECT_EQ(ControlField("Architecture"), "amd64");
    EXPECT_EQ(ControlField("Section"), "video");
    EXPECT_NE(ControlField("Maintainer").find('@'), std::string::npos);
    EXPECT_FALSE(ControlField("Description").empty());
    // The libraries' packages found from the programs, and what the station starts. JPEG goes
    // through libjpeg's own interface (libjpeg62-turbo), not TurboJPEG's (libturbojpeg0): the
    // release build links with --as-needed and records no dependency on the latter.
    const std::string depends = ControlField("Depends");
    std::printf("Depends: %s\n", depends.c_str());
    for (const char* wanted : {"libqt6widgets6", "libqt6gui6", "libqt6multimedia6", "libavformat59",
                               "libavcodec59", "libswscale6", "libcurl4", "libjpeg62-turbo",
                               "libsdl2-2.0-0", "libc6", "xdg-utils", "qt6-translations-l10n"}) {
        EXPECT_TRUE(
            std::regex_search(depends, std::regex(std::string("(^|, )") + wanted + "( |,|$)")))
            << wanted << " in " << depends;
    }
    // Qt's Finnish texts are what the translations package brings, where Qt looks for them.
    const Ran translations = RunProgram({"dpkg-query", "-L", "qt6-translations-l10n"});
    EXPECT_NE(translations.out.find(
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString() +
                  "/qtbase_fi.qm\n"),
              std::string::npos)
        << translations.out;
    // The alarm sounds' GStreamer plugins, which nothing links, and a PDF viewer for F1.
    EXPECT_EQ(ControlField("Recommends"),
              "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, "
              "evince | okular | atril | qpdfview | mupdf | pdf-viewer");
    // The sanitizer runtimes of a test build are linked in, not depended on.
    EXPECT_EQ(depends.find("libasan"), std::string::npos);
    EXPECT_EQ(depends.find("libclang"), std::string::npos);
}

TEST_F(InstalledPackageTest, LintianFindsNoErrors) {
    if (QStandardPaths::findExecutable("lintian").isEmpty()) GTEST_SKIP() << "no lintian";
    const Ran r = RunProgram({"lintian", "--tag-display-limit", "0", P().deb.string()}, 600s);
    std::printf("lintian:\n%s\n", r.out.c_str());
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(line.starts_with("E: ")) << line;
    EXPECT_EQ(r.rc, 0) << r.out;
}

// The package an operator installs comes from the release build (the README's install; the
// suite's own build carries the sanitizers instead). In it, lintian finds every hardening
// Debian asks of a program that parses network input: stack protector, checked string and
// memory calls, relro and bind-now. The package checked is the one the README's commands left in
// the release build: test.sh makes it in build/ci (warnings as errors there), the user in
// build/default. When a program was built again after it, one is packed from that build as it
// is now.
TEST(ReleasePackage, CarriesDebiansHardening) {
    if (QStandardPaths::findExecutable("lintian").isEmpty()) GTEST_SKIP() << "no lintian";
    const fs::path builds = fs::path(vdl::testing::SourceDir()) / "build";
    const fs::path release = fs::exists(builds / "ci" / "CPackConfig.cmake") ? builds / "ci"
                                                                            : builds / "default";
    const fs::path config = release / "CPackConfig.cmake";
    if (!fs::exists(config) || !fs::exists(release / "bin" / "vardolin"))
        GTEST_SKIP() << "no release build in " << release << " (test.sh and run.sh make one)";
    const std::string version = CPackSetting("CPACK_PACKAGE_VERSION", release);
    ASSERT_FALSE(version.empty());
    fs::path deb = release / ("vardolin_" + version + "_amd64.deb");
    const auto newer_than_programs = [&](const fs::path& file) {
        std::error_code ec;
        const auto made = fs::last_write_time(file, ec);
        if (ec) return false;
        for (const char* program : {"vardolin", "vdlmread"})
            if (fs::last_write_time(release / "bin" / program, ec) > made || ec) return false;
        return true;
    };
    vdl::testing::TempDir dir;
    if (!newer_than_programs(deb)) {
        const Ran packed =
            RunProgram({"cpack", "--config", config.string(), "-B", dir.path().string()});
        ASSERT_EQ(packed.rc, 0) << packed.out;
        deb = dir.path() / deb.filename();
        ASSERT_TRUE(fs::exists(deb)) << packed.out;
    }
    std::printf("checking %s\n", deb.c_str());
    // The hardening tags are info tags, shown only when asked for.
    const Ran r = RunProgram(
        {"lintian", "--tag-display-limit", "0", "--display-info", deb.string()}, 600s);
    std::printf("lintian:\n%s\n", r.out.c_str());
    EXPECT_EQ(r.out.find("hardening-"), std::string::npos) << r.out;
    EXPECT_EQ(r.rc, 0) << r.out;
}

TEST_F(InstalledPackageTest, DesktopEntryIsValidAndNamesTheInstalledProgramAndIcon) {
    if (QStandardPaths::findExecutable("desktop-file-validate").isEmpty())
        GTEST_SKIP() << "no desktop-file-validate";
    const fs::path entry = Installed("usr/share/applications/vardolin.desktop");
    const Ran r = RunProgram({"desktop-file-validate", entry.string()});
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_EQ(r.out.find("error:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("warning:"), std::string::npos) << r.out;

    std::map<std::string, std::string> keys;
    std::istringstream lines(Slurp(entry));
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "Vardolin Pro");  // the main window's caption
    EXPECT_NE(keys["Comment"].find("Valvontakamer"), std::string::npos) << keys["Comment"];
    // The command is the installed program's name, the icon the installed icon's.
    EXPECT_EQ(keys["Exec"], "vardolin");
    EXPECT_TRUE(fs::exists(Installed("usr/bin/" + keys["Exec"])));
    EXPECT_TRUE(
        fs::exists(Installed("usr/share/icons/hicolor/scalable/apps/" + keys["Icon"] + ".svg")));
    EXPECT_EQ(keys["Categories"], "AudioVideo;Video;Security;");
    const std::string icon = Slurp(Installed("usr/share/icons/hicolor/scalable/apps/vardolin.svg"));
    EXPECT_NE(icon.find("<svg"), std::string::npos);
    EXPECT_NE(icon.find("viewBox=\"0 0 128 128\""), std::string::npos);
}

// The installed station, started from the unpacked tree with a home of its own, records the
// camera; a remote viewer then opens an encoded-video recording in the camera's folder, which
// the station reads through the installed reader program.
TEST_F(InstalledPackageTest, InstalledStationRecordsAndStartsTheInstalledReader) {
    OneCamera();
    const int binary_port = vdl::testing::FreeLocalPort();
    vdl::ui::testkit::WriteRemoteAccess(binary_port, vdl::testing::FreeLocalPort(), "Salainen",
                                        "");
    const auto before = TreeState(P().root);

    auto station = Station({"QT_QPA_PLATFORM=offscreen"});
    ASSERT_TRUE(WaitUntil([&] { return Recording(); }, 120s))
        << "the installed station records no frames of the camera";
    EXPECT_FALSE(
        QImage(QString::fromStdString((Home() / "Piha" / "lastpic.jpg").string())).isNull());

    fs::create_directories(Temp() / "clip");
    const auto recording = vdl::reader::testkit::MakeRecording(Temp() / "clip", "h264", 20);
    fs::copy_file(recording.fmpg, Home() / "Piha" / "2020010112.fmpg");
    vdl::remote::test::Client client(binary_port);
    ASSERT_TRUE(client.Connected());
    const auto ask = [&](std::int32_t code, const std::string& file, std::string& payload) {
        vdl::remote::tremoterequestrec r;
        r.set_command(code);
        r.set_clientregid("paketti");
        r.set_authpass("Salainen");
        r.set_camnum(1);
        r.set_mjpfile(file);
        client.Send(std::string(r.bytes.begin(), r.bytes.end()));
        vdl::remote::tremotereplyrec reply;
        return client.ReadReply(reply, payload) ? reply.status() : -1;
    };
    std::string payload;
    ASSERT_EQ(ask(vdl::remote::kCmdSetFileName, "2020010112.fmpg", payload),
              vdl::remote::RemoteStatusOk);
    ASSERT_EQ(ask(vdl::remote::kCmdGetFirstFrame, "", payload), vdl::remote::RemoteStatusOk);
    const QImage first = QImage::fromData(reinterpret_cast<const uchar*>(payload.data()),
                                          static_cast<int>(payload.size()), "JPEG");
    EXPECT_EQ(first.size(), QSize(160, 120))
        << "the recording's first frame, decoded by the reader";

    // The reader that decoded it is the installed one, and it runs while the viewer holds the
    // recording open.
    const fs::path reader = Installed("usr/libexec/vardolin/vdlmread");
    bool running = false;
    for (const auto& proc : fs::directory_iterator("/proc")) {
        std::error_code ec;
        if (fs::read_symlink(proc.path() / "exe", ec) == reader) running = true;
    }
    EXPECT_TRUE(running) << "no process runs " << reader;

    Close(*station);
    // The station wrote into its home only.
    EXPECT_EQ(TreeState(P().root), before);
    EXPECT_TRUE(fs::exists(Home() / "webcams.def"));
}

// F1 in the running station under a virtual X server: the desktop's viewer (a stand-in on the
// PATH that notes what it was asked to open) gets the installed manual.
TEST_F(InstalledPackageTest, F1OpensTheInstalledManual) {
    for (const char* program : {"Xvfb", "openbox", "xdotool"}) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            GTEST_SKIP() << program << " is not installed";
    }
    OneCamera();
    const fs::path viewer_dir = Temp() / "viewer";
    const fs::path opened = Temp() / "opened.txt";
    fs::create_directories(viewer_dir);
    {
        std::ofstream viewer(viewer_dir / "xdg-open");
        viewer << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << opened.string() << "'\n";
    }
    fs::permissions(viewer_dir / "xdg-open", fs::perms::owner_all | fs::perms::group_read |
                                                 fs::perms::group_exec | fs::perms::others_read |
                                                 fs::perms::others_exec);

    vdl::ui::testkit::VirtualDisplay xvfb;
    if (!xvfb.Up()) GTEST_SKIP() << "Xvfb did not come up";
    const std::string display = "DISPLAY=" + xvfb.Name();
    PeerProcess openbox("/usr/bin/openbox", {}, PeerOptions{.environment = {display}});
    ASSERT_TRUE(openbox.Started());

    const char* path = std::getenv("PATH");
    auto station = Station(
        {"QT_QPA_PLATFORM=xcb", display,
         "PATH=" + viewer_dir.string() + ":" + (path ? path : "/usr/bin:/bin"),
         // The X11 plugin's D-Bus connection keeps a buffer past exit; that is the library's.
         "LSAN_OPTIONS=suppressions=" + vdl::testing::SourceDir() + "/scripts/lsan.supp"});
    ASSERT_TRUE(WaitUntil([&] { return Recording(); }, 120s));

    // The main window, focused, gets the key as the operator's keyboard gives it.
    std::string window;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const Ran found = RunProgram(
                {"xdotool", "search", "--onlyvisible", "--name", "^Vardolin Pro$"}, 20s, {display});
            window = found.out.substr(0, found.out.find('\n'));
            return !window.empty();
        },
        60s));
    ASSERT_TRUE(WaitUntil(
        [&] {
            RunProgram({"xdotool", "windowactivate", "--sync", window}, 20s, {display});
            RunProgram({"xdotool", "key", "F1"}, 20s, {display});
            return WaitUntil([&] { return fs::exists(opened); }, 3s);
        },
        60s))
        << "F1 opened nothing";
    const std::string manual = fs::canonical(Installed("usr/share/vardolin/userman.pdf")).string();
    std::istringstream asked(Slurp(opened));
    for (std::string line; std::getline(asked, line);) EXPECT_EQ(line, manual);

    Close(*station);
}

}  // namespace
