// The station run as `vardolin` runs it (ui/stationprogram.h) on the home VARDOLIN_HOME names,
// with the operator's own prompter (the Qt dialogs the program shows), for the tests of where
// its windows open. A driver opens the tab "Tallenteet"; with "player" it plays the first
// recording in the player (a double click: camera mode) and prints "player <X window id>";
// with "copy" it selects the first recording and asks for "Kopioi valitut tiedostot...",
// printing "copying <main window's X window id>". The rest is the test's, which works the
// windows through the X server as the operator would. The station closes on SIGTERM; "ended"
// is printed when the program's run has returned.
//
//   dialog_owner_probe player|copy
#include <cstdio>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "engine/camera/tstreamthread.h"
#include "platform/home.h"
#include "platform/thread/mainthread.h"
#include "ui/browser/recordingstab.h"
#include "ui/player/tmjpegplayer.h"
#include "ui/qtprompter.h"
#include "ui/stationapplication.h"
#include "ui/stationprogram.h"
#include "ui/tests/probes/recordingssteps.h"
#include "ui/tsupamain.h"

namespace {

class Driver {
  public:
    Driver(vdl::ui::Tsupamain& window, bool copy) : window_(window), copy_(copy) {
        tick_.setInterval(20);
        QObject::connect(&tick_, &QTimer::timeout, &window, [this] { Step(); });
        tick_.start();
    }

  private:
    void Step() {
        switch (state_) {
            case 0:  // stage two has loaded the camera and the window shows: open "Tallenteet"
                if (window_.isVisible() && vdl::ui::probes::OpenRecordingsTab(window_)) state_ = 1;
                return;
            case 1: {  // the camera's recording is listed
                auto* browser = window_.station().DiskThumbManager();
                if (copy_) {
                    if (browser && browser->Count() > 0)
                        Copy(*vdl::ui::probes::RecordingsPage(window_), *browser);
                    return;
                }
                if (vdl::ui::probes::PlayFirstRecording(window_)) state_ = 2;
                return;
            }
            case 2: {
                auto* player = window_.findChild<vdl::ui::Tmjpegplayer*>();
                if (!player || !player->isVisible() || !player->Controller().CameraMode() ||
                    player->Displayed().isNull())
                    return;
                state_ = 3;
                tick_.stop();
                std::printf("player %llu\n", static_cast<unsigned long long>(player->winId()));
                std::fflush(stdout);
                return;
            }
            default:
                return;
        }
    }

    // The first recording selected (as a folder's listing leaves it, else with a click), the
    // grid keeping the keyboard; then the copy command, posted: its folder window's loop runs
    // inside it.
    void Copy(vdl::ui::RecordingsTab& tab, vdl::rec::tdiskthumbmanager& browser) {
        state_ = 9;
        tick_.stop();
        if (!browser.Selected(1))
            QTest::mouseClick(tab.Grid().viewport(), Qt::LeftButton, {},
                              tab.Grid().CellRect(1).center());
        tab.Grid().setFocus();
        std::printf("copying %llu\n", static_cast<unsigned long long>(window_.winId()));
        std::fflush(stdout);
        auto* copy = window_.findChild<QAction*>(QStringLiteral("CopySelectedFiles1"));
        QTimer::singleShot(0, &window_, [copy] { copy->trigger(); });
    }

    vdl::ui::Tsupamain& window_;
    bool copy_;
    int state_ = 0;
    QTimer tick_;
};

}  // namespace

int main(int argc, char** argv) {
    const bool copy = argc > 1 && std::string(argv[1]) == "copy";
    QApplication app(argc, argv);
    vdl::ui::PrepareStationApplication(app);
    vdl::platform::MainThread::Init();

    vdl::ui::StationOptions options;
    options.program_folder = vdl::platform::ProgramFolder();
    options.factory = vdl::engine::tstreamthread::Factory();
    std::unique_ptr<Driver> driver;
    int rc = 0;
    {
        vdl::ui::QtPrompter prompter;
        rc = vdl::ui::RunStationProgram(options, prompter, [&](vdl::ui::Tsupamain& window) {
            prompter.SetParent(&window);
            driver = std::make_unique<Driver>(window, copy);
        });
    }
    driver.reset();
    std::printf("ended\n");
    std::fflush(stdout);
    vdl::platform::MainThread::Shutdown();
    return rc;
}
