// A camera made through the camera editor on an empty home records: in the station's own
// window after "Käynnistä kaikki kamerat" (F3), and again when the station is started anew
// as a process with "-AUTOKÄYNNISTYS". The camera sends one solid colour; when Xvfb is
// installed the restarted station runs on it (xcb) and the grabbed screen must show that
// colour in the live picture and in the camera's grid cell.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>

#include "engine/camera/tstreamthread.h"
#include "engine/manager/webcamsdef.h"
#include "engine/models/modelfile.h"
#include "testing/localpeers.h"
#include "testing/peerprocess.h"
#include "testing/scriptedprompter.h"
#include "testing/sourcedir.h"
#include "testing/temphome.h"
#include "ui/tests/shotpixels.h"
#include "ui/tests/stationkit.h"
#include "ui/tests/virtualdisplay.h"
#include "ui/tsupamain.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vdl::ui::testkit::HasHourFile;
using vdl::ui::testkit::WaitUntil;

template <typename W>
W& Own(QWidget& dialog, const char* name) {
    for (W* w : dialog.findChildren<W*>(QString::fromLatin1(name)))
        if (w->window() == &dialog) return *w;
    throw std::runtime_error(std::string("no control ") + name);
}

std::uintmax_t HourBytes(const fs::path& folder) {
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
        if (e.path().extension() == ".mjpg") total += e.file_size(ec);
    return total;
}

class CameraEditorStation : public vdl::testing::TempHome {};

TEST_F(CameraEditorStation, CameraFromTheEditorRecordsAndAgainAfterARestart) {
    fs::create_directories(Home());
    const int port = vdl::testing::FreeLocalPort();
    vdl::testing::FfmpegMjpegServer server(
        port, vdl::testing::FfmpegMjpegServer::Options{
                  .size = "320x240", .rate = 10, .restart = true, .colour = "0x20C060"});
    const QRgb colour = qRgb(0x20, 0xC0, 0x60);
    vdl::engine::tcameradefinition model;
    model.SetTypeName("Paikallinen MJPEG");
    model.SetStreamPath("video.mjpg");
    model.SetConnectionType(0);
    vdl::engine::WriteModelFile(Home() / "PaikallinenMJPEG.CDF", model);

    const fs::path folder = Home() / "Piha";
    {
        vdl::testing::ScriptedPrompter prompter;
        vdl::ui::StationOptions options;
        options.program_folder = Home();
        options.factory = vdl::engine::tstreamthread::Factory();
        vdl::ui::Tsupamain window(std::move(options), prompter);
        ASSERT_TRUE(window.InitSystem());
        // Stage two finds no camera and offers to make one: Yes opens the editor on a new
        // camera, which the operator fills in and confirms.
        prompter.AnswerNext(vdl::ui::Answer::Yes);
        bool shown = false;
        QTimer fill;
        fill.setInterval(20);
        QObject::connect(&fill, &QTimer::timeout, [&] {
            auto* d = QApplication::activeModalWidget();
            if (!d || d->objectName() != "newwebcamdlg") return;
            fill.stop();
            shown = true;
            Own<QLineEdit>(*d, "Edit2").setText("Piha");
            Own<QLineEdit>(*d, "Edit11").setText(QString::fromStdString("127.0.0.1:" + std::to_string(port)));
            auto& models = Own<QComboBox>(*d, "ComboBox1");
            models.setCurrentIndex(models.findText("Paikallinen MJPEG"));
            emit models.activated(models.currentIndex());
            Own<QRadioButton>(*d, "RadioButton1").click();  // "Talleta joka ruutu"
            Own<QPushButton>(*d, "OKBtn").click();
        });
        fill.start();
        window.station().Timer3Timer();  // stage two: the (empty) camera list
        ASSERT_TRUE(shown);
        auto* manager = window.station().WebcamManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->Count(), 1);
        const auto settings = manager->CameraByIndex(1)->Settings();
        const auto& record = *settings;
        EXPECT_EQ(record.ModelName(), "Paikallinen MJPEG");
        EXPECT_EQ(record.StreamPath(), "video.mjpg");
        EXPECT_EQ(record.RecordMode(), 0);
        EXPECT_EQ(record.SourceKind(), 2);
        const auto defs = vdl::engine::WebcamsDef::InFolder(Home());
        ASSERT_EQ(defs.Count(), 1);
        EXPECT_EQ(defs.Read(0)->Name(), "Piha");

        auto* start_all = window.findChild<QAction*>("Startallwebcams1");
        ASSERT_NE(start_all, nullptr);
        EXPECT_EQ(start_all->shortcut(), QKeySequence(Qt::Key_F3));
        start_all->trigger();
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(folder / "lastpic.jpg") && HasHourFile(folder); }, 90s))
            << "no hour file or lastpic.jpg from the new camera";
        manager->StopAll();
    }

    fs::remove(folder / "lastpic.jpg");
    const std::uintmax_t before = HourBytes(folder);
    std::unique_ptr<vdl::ui::testkit::VirtualDisplay> xvfb;
    if (!QStandardPaths::findExecutable("Xvfb").isEmpty()) {
        xvfb = std::make_unique<vdl::ui::testkit::VirtualDisplay>();
        if (!xvfb->Up()) xvfb.reset();
    }
    std::vector<std::string> env{"VARDOLIN_NO_SPLASH=1"};
    if (xvfb) {
        // The X11 plugin's D-Bus connection keeps a buffer past exit; that is the library's.
        env.insert(env.end(), {"DISPLAY=" + xvfb->Name(), "QT_QPA_PLATFORM=xcb",
                               "LSAN_OPTIONS=suppressions=" + vdl::testing::SourceDir() + "/scripts/lsan.supp"});
    } else {
        env.push_back("QT_QPA_PLATFORM=offscreen");
    }
    vdl::testing::PeerProcess station(VARDOLIN_BINARY, {"-AUTOKÄYNNISTYS"},
                                      vdl::testing::PeerOptions{.environment = env});
    ASSERT_TRUE(station.Started());
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(folder / "lastpic.jpg") && HourBytes(folder) > before; }, 90s))
        << "the restarted station did not record the camera";

    if (xvfb) {
        // Grabs at each change of the screen until the pictures have reached the window; the
        // PNG stays as the artefact.
        const fs::path png = fs::path(VARDOLIN_BINARY).parent_path() / "cameraeditor_station.png";
        const QImage shot = xvfb->GrabWhenDrawn(png, [&](const QImage& image) {
            return vdl::ui::testkit::SolidRegions(image, colour, 12, 40, 30).size() >= 2;
        });
        ASSERT_FALSE(shot.isNull()) << "no screenshot of " << xvfb->Name();
        std::vector<QRect> regions = vdl::ui::testkit::SolidRegions(shot, colour, 12, 40, 30);
        ASSERT_GE(regions.size(), 2u) << "the live picture and the grid cell; see " << png;
        std::sort(regions.begin(), regions.end(), [](const QRect& a, const QRect& b) {
            return a.width() * a.height() > b.width() * b.height();
        });
        EXPECT_GE(regions[0].width(), 160) << "the live picture";
        EXPECT_GE(regions[0].height(), 120) << "the live picture";
    }
    ASSERT_TRUE(station.Signal(SIGTERM));
    ASSERT_TRUE(station.WaitFinished(60s));
    EXPECT_EQ(station.ExitCode(), 0);
}

}  // namespace
