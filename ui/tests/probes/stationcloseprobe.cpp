// The station run as `vardolin` runs it (ui/stationprogram.h) on the home VARDOLIN_HOME names,
// with a scripted prompter and a driver that works the main window as the operator would: the
// tab "Tallenteet", a double click on its first recording (the player opens in camera mode and
// plays), with "exporting" also "Muunna MJPEG -> AVI..." into the AVI path given, "Ok" in the
// period window, and once the first frames are written the station's close: "close" closes the
// main window, "term" sends the program SIGTERM. Prints "closing" when it closes and "ended"
// when the program's run has returned.
//
//   station_close_probe close|term playing|exporting [avi-path]
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "engine/camera/tstreamthread.h"
#include "platform/home.h"
#include "platform/thread/mainthread.h"
#include "testing/scriptedprompter.h"
#include "ui/browser/recordingstab.h"
#include "ui/player/tmjpegplayer.h"
#include "ui/stationprogram.h"
#include "ui/tests/probes/recordingssteps.h"
#include "ui/tsupamain.h"

namespace {

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class Driver {
  public:
    Driver(vdl::ui::Tsupamain& window, bool by_signal, bool exporting)
        : window_(window), by_signal_(by_signal), exporting_(exporting) {
        // A timer's handler does not run again while it runs: every step that opens a loop of
        // its own (the player's, the period window's) is posted, and the ticks go on inside.
        tick_.setInterval(5);
        QObject::connect(&tick_, &QTimer::timeout, &window, [this] { Step(); });
        tick_.start();
    }

  private:
    void Later(std::function<void()> fn) { QTimer::singleShot(0, &window_, std::move(fn)); }

    void Step() {
        switch (state_) {
            case 0:  // stage two has loaded the camera: open "Tallenteet"
                if (vdl::ui::probes::OpenRecordingsTab(window_)) state_ = 1;
                return;
            case 1:  // the camera's recording is listed: a double click plays it
                if (vdl::ui::probes::PlayFirstRecording(window_)) state_ = 2;
                return;
            case 2: {
                auto* player = window_.findChild<vdl::ui::Tmjpegplayer*>();
                if (!player || !player->isVisible() || !player->Controller().CameraMode() ||
                    !player->Controller().Playing() || player->Displayed().isNull())
                    return;
                Say("playing");
                if (!exporting_) return Close();
                state_ = 3;
                auto* convert = player->findChild<QAction*>(QStringLiteral("ConvertMJPEGtoAVI1"));
                Later([convert] { convert->trigger(); });
                return;
            }
            case 3: {  // "Ok" in the period window, then the first frames written
                auto* player = window_.findChild<vdl::ui::Tmjpegplayer*>();
                auto& period = player->GetPeriod();
                if (period.isVisible()) {
                    for (auto* b : period.findChildren<QPushButton*>())
                        if (b->text() == QStringLiteral("Ok")) b->click();
                    return;
                }
                if (!player->Progress().isVisible() ||
                    !player->Progress().Label1().text().startsWith(
                        QStringLiteral("Käsitellään ruutua ")))
                    return;
                Say("exporting");
                return Close();
            }
            default:
                return;
        }
    }

    void Close() {
        state_ = 9;
        tick_.stop();
        Say("closing");
        if (by_signal_) {
            ::kill(::getpid(), SIGTERM);
        } else {
            Later([this] { window_.close(); });
        }
    }

    vdl::ui::Tsupamain& window_;
    bool by_signal_;
    bool exporting_;
    int state_ = 0;
    QTimer tick_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string how = argv[1], what = argv[2];
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vardolin Pro"));
    QApplication::setQuitOnLastWindowClosed(false);
    vdl::platform::MainThread::Init();

    vdl::ui::StationOptions options;
    options.program_folder = vdl::platform::ProgramFolder();
    options.factory = vdl::engine::tstreamthread::Factory();
    vdl::testing::ScriptedPrompter prompter;
    if (what == "exporting" && argc > 3) {
        prompter.ChoosePathNext(std::string(argv[3]));
        prompter.ChooseIndexNext(1);  // Motion JPEG
    }
    std::unique_ptr<Driver> driver;
    const int rc = vdl::ui::RunStationProgram(options, prompter, [&](vdl::ui::Tsupamain& window) {
        driver = std::make_unique<Driver>(window, how == "term", what == "exporting");
    });
    driver.reset();
    for (const auto& shown : prompter.History())
        std::printf("prompt %s: %s\n", shown.kind.c_str(), shown.text.c_str());
    Say("ended");
    vdl::platform::MainThread::Shutdown();
    return rc;
}
