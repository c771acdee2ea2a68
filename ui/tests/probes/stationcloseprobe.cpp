// The station run as `vardolin` runs it (ui/stationprogram.h) on the home VARDOLIN_HOME names,
// with a scripted prompter and a driver that works the main window as the operator would: the
// tab "Tallenteet", a double click on its first recording (the player opens in camera mode and
// plays), with "exporting" also "Muunna MJPEG -> AVI..." into the AVI path given, "Ok" in the
// period window, and once the first frames are written the station's close: "close" closes the
// main window, "term" sends the program SIGTERM. Prints "closing" when it closes and "ended"
// when the program's run has returned.
//
// With "preferences", "captions", "editor" or "message" the driver opens a modal window instead
// ("Asetukset...", "Tekstit kuvissa...", "Muokkaa nykyistä kameraa..." with the camera running,
// or the question of "Poista nykyinen kamera...", a message box of the program's own prompter),
// prints "modal" and closes the station while it is open; "term2" sends SIGTERM a second time
// while the first close runs.
//
//   station_close_probe close|term|term2 playing|exporting|preferences|captions|editor|message
//                       [avi-path]
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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
#include "ui/qtprompter.h"
#include "ui/stationapplication.h"
#include "ui/stationprogram.h"
#include "ui/tests/probes/recordingssteps.h"
#include "ui/tsupamain.h"

namespace {

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The station's close as asked for: "close" closes the main window, "term" sends the program
// SIGTERM, "term2" sends it once more while the first close stops the cameras and saves.
class StationCloser {
  public:
    StationCloser(vdl::ui::Tsupamain& window, std::string how)
        : window_(window), how_(std::move(how)) {}
    ~StationCloser() {
        if (second_.joinable()) second_.join();
    }
    StationCloser(const StationCloser&) = delete;
    StationCloser& operator=(const StationCloser&) = delete;

    void Close() {
        Say("closing");
        if (how_ == "close") {
            QTimer::singleShot(0, &window_, [this] { window_.close(); });
            return;
        }
        ::kill(::getpid(), SIGTERM);
        if (how_ == "term2")
            second_ = std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                ::kill(::getpid(), SIGTERM);
            });
    }

  private:
    vdl::ui::Tsupamain& window_;
    std::string how_;
    std::thread second_;
};

class Driver {
  public:
    Driver(vdl::ui::Tsupamain& window, const std::string& how, bool exporting)
        : window_(window), closer_(window, how), exporting_(exporting) {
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
        closer_.Close();
    }

    vdl::ui::Tsupamain& window_;
    StationCloser closer_;
    bool exporting_;
    int state_ = 0;
    QTimer tick_;
};

// Opens one modal window once stage two has loaded the camera, then closes the station while it
// is open.
class ModalDriver {
  public:
    ModalDriver(vdl::ui::Tsupamain& window, const std::string& how, std::string what)
        : window_(window), closer_(window, how), what_(std::move(what)) {
        tick_.setInterval(5);
        QObject::connect(&tick_, &QTimer::timeout, &window, [this] { Step(); });
        tick_.start();
    }

  private:
    // The command's entry, triggered as the operator's click on it.
    void Trigger(const char* name) {
        auto* action = window_.findChild<QAction*>(QString::fromLatin1(name));
        if (!action) {
            Say("no command");
            state_ = 9;
            return;
        }
        QTimer::singleShot(0, &window_, [action] { action->trigger(); });
    }

    void Step() {
        auto* manager = window_.station().WebcamManager();
        switch (state_) {
            case 0:  // stage two has loaded the camera
                if (!manager || manager->Count() == 0 || !window_.isVisible()) return;
                if (what_ == "editor") {
                    Trigger("Startallwebcams1");
                    state_ = 1;
                    return;
                }
                state_ = 2;
                return;
            case 1:  // the editor's camera runs
                if (manager->RunningCount() == 0) return;
                state_ = 2;
                return;
            case 2: {
                const char* command = what_ == "preferences" ? "Preferences1"
                                      : what_ == "captions"  ? "Captions1"
                                      : what_ == "editor"    ? "Edit2"
                                                             : "Deletecurrentwebcam1";
                state_ = 3;
                Trigger(command);
                return;
            }
            case 3: {  // the window is up: the station closes under it
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal || !modal->isVisible()) return;
                Say("modal");
                state_ = 9;
                tick_.stop();
                closer_.Close();
                return;
            }
            default:
                return;
        }
    }

    vdl::ui::Tsupamain& window_;
    StationCloser closer_;
    std::string what_;
    int state_ = 0;
    QTimer tick_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string how = argv[1], what = argv[2];
    QApplication app(argc, argv);
    vdl::ui::PrepareStationApplication(app);
    vdl::platform::MainThread::Init();

    vdl::ui::StationOptions options;
    options.program_folder = vdl::platform::ProgramFolder();
    options.factory = vdl::engine::tstreamthread::Factory();
    vdl::testing::ScriptedPrompter prompter;
    if (what == "exporting" && argc > 3) {
        prompter.ChoosePathNext(std::string(argv[3]));
        prompter.ChooseIndexNext(1);  // Motion JPEG
    }
    const bool modal = what != "playing" && what != "exporting";
    // The message box is the program's own.
    vdl::ui::QtPrompter boxes;
    vdl::ui::Prompter& used = what == "message" ? static_cast<vdl::ui::Prompter&>(boxes) : prompter;
    std::unique_ptr<Driver> driver;
    std::unique_ptr<ModalDriver> modal_driver;
    const int rc = vdl::ui::RunStationProgram(options, used, [&](vdl::ui::Tsupamain& window) {
        boxes.SetParent(&window);
        if (modal)
            modal_driver = std::make_unique<ModalDriver>(window, how, what);
        else
            driver = std::make_unique<Driver>(window, how, what == "exporting");
    });
    driver.reset();
    modal_driver.reset();
    for (const auto& shown : prompter.History())
        std::printf("prompt %s: %s\n", shown.kind.c_str(), shown.text.c_str());
    Say("ended");
    vdl::platform::MainThread::Shutdown();
    return rc;
}
