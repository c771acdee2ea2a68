// The station program: choose the settings root, create the main window (which opens the
// logs), show the splash while the station initialises, then make sure only one copy runs
// before entering the message loop.
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>

#include "engine/camera/tstreamthread.h"
#include "platform/home.h"
#include "platform/thread/mainthread.h"
#include "ui/instancelock.h"
#include "ui/qtprompter.h"
#include "ui/regkeyini.h"
#include "ui/signalclose.h"
#include "ui/tsupamain.h"

namespace {

constexpr int kSplashMs = 1200;

// VARDOLIN_NO_SPLASH=1 (tests, scripted starts) skips the splash pause.
std::unique_ptr<QSplashScreen> ShowSplash() {
    if (qEnvironmentVariableIntValue("VARDOLIN_NO_SPLASH") != 0) return nullptr;
    QPixmap picture(360, 160);
    picture.fill(QColor(32, 48, 72));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(22);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Vardolin Pro"));
    painter.end();
    auto splash = std::make_unique<QSplashScreen>(picture);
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
    QApplication::setQuitOnLastWindowClosed(true);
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
        auto splash = ShowSplash();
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
