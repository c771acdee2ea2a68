// The station program: choose the settings root, create the main window (which opens the
// logs), show the splash while the station initialises, then make sure only one copy runs
// before entering the message loop.
#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QSplashScreen>
#include <QTimer>

#include "engine/camera/tstreamthread.h"
#include "platform/home.h"
#include "platform/thread/mainthread.h"
#include "ui/dialogs/splashpicture.h"
#include "ui/instancelock.h"
#include "ui/qtprompter.h"
#include "ui/regkeyini.h"
#include "ui/signalclose.h"
#include "ui/tsupamain.h"

namespace {

constexpr int kSplashMs = 1200;

// VARDOLIN_NO_SPLASH=1 (tests, scripted starts) skips the splash pause.
std::unique_ptr<QSplashScreen> ShowSplash(const std::filesystem::path& program_folder) {
    if (qEnvironmentVariableIntValue("VARDOLIN_NO_SPLASH") != 0) return nullptr;
    auto splash = std::make_unique<QSplashScreen>(vdl::ui::SplashPicture(program_folder),
                                                  Qt::WindowStaysOnTopHint);
    splash->setObjectName(QStringLiteral("Tsplash1"));
    splash->show();
    splash->repaint();
    QEventLoop wait;
    QTimer::singleShot(kSplashMs, &wait, &QEventLoop::quit);
    wait.exec();
    return splash;
}

}  // namespace

int main(int argc, char** argv) {
    // A write past the file-size limit must fail with EFBIG (and be reported by the writer),
    // not kill the station.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vardolin Pro"));
    // The main window may hide in the tray: a message box closed meanwhile is not the end of
    // the program. The main window's own close ends the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    vdl::platform::MainThread::Init();

    vdl::ui::StationOptions options;
    for (int i = 1; i < argc; ++i) options.params.emplace_back(argv[i]);
    options.program_folder = vdl::platform::ProgramFolder();
    options.registry_root = vdl::ui::ReadRegistryRootChoice(options.program_folder / "vdlpro.ini");
    options.factory = vdl::engine::tstreamthread::Factory();

    int rc = 0;
    {
        vdl::ui::QtPrompter prompter;
        vdl::ui::Tsupamain window(options, prompter);
        prompter.SetParent(&window);
        auto splash = ShowSplash(options.program_folder);
        const bool initialised = window.InitSystem();
        if (splash) splash->finish(&window);
        if (!initialised) {
            rc = 1;  // the failure has been shown; nothing is saved
        } else if (!window.station().TerminateRequested()) {
            vdl::ui::InstanceLock lock(options.program_folder / "VDLPRO");
            // Another copy runs: end without the message loop and without saving anything.
            if (lock.TryAcquire()) {
                vdl::ui::SignalClose on_signal([&window] { window.RequestClose(); });
                window.show();
                QApplication::exec();
            }
        }
    }
    vdl::platform::MainThread::Shutdown();
    return rc;
}
