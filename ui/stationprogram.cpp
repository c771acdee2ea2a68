#include "ui/stationprogram.h"

#include <memory>

#include <QApplication>
#include <QEventLoop>
#include <QSplashScreen>
#include <QTimer>

#include "ui/dialogowner.h"
#include "ui/dialogs/splashpicture.h"
#include "ui/instancelock.h"
#include "ui/signalclose.h"
#include "ui/tsupamain.h"

namespace vdl::ui {

namespace {

constexpr int kSplashMs = 1200;

// VARDOLIN_NO_SPLASH=1 (tests, scripted starts) skips the splash pause.
std::unique_ptr<QSplashScreen> ShowSplash(const std::filesystem::path& program_folder) {
    if (qEnvironmentVariableIntValue("VARDOLIN_NO_SPLASH") != 0) return nullptr;
    auto splash = std::make_unique<QSplashScreen>(SplashPicture(program_folder),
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

int RunStationProgram(const StationOptions& options, Prompter& prompter,
                      const std::function<void(Tsupamain&)>& made) {
    // Every modal window of the run opens above the window the operator acts in.
    DialogOwnerFilter dialog_owner;
    Tsupamain window(options, prompter);
    if (made) made(window);
    auto splash = ShowSplash(options.program_folder);
    const bool initialised = window.InitSystem();
    if (splash) splash->finish(&window);
    if (!initialised) return 1;  // the failure has been shown; nothing is saved
    if (window.station().TerminateRequested()) return 0;
    // Routed before the lock is taken: a SIGTERM that comes as soon as the lock is seen must
    // close the station, not kill it with its default action.
    SignalClose on_signal([&window] { window.RequestClose(); });
    InstanceLock lock(options.program_folder / "VDLPRO");
    // Another copy runs: end without the message loop and without saving anything.
    if (!lock.TryAcquire()) return 0;
    window.show();
    window.RunMessageLoop();
    return 0;
}

}  // namespace vdl::ui
