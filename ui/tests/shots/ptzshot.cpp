// A main window with the PTZ buttons on its tool bar under a virtual X server, its frame's top
// at the y the first argument gives: once the window manager has shown it, "PTZ" and "Extra" are
// pressed and "pressed" is printed; the windows they open are placed by the station's own code.
// Runs until it is killed.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include "engine/manager/twebcammanager.h"
#include "engine/settings/tmaincontext.h"
#include "testing/idlethread.h"
#include "ui/liveview/liveview.h"
#include "ui/ptz/ptzcontrols.h"

namespace {

// Runs `then` once, at the first exposure of the watched window.
class FirstExposure final : public QObject {
  public:
    explicit FirstExposure(std::function<void()> then) : then_(std::move(then)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && then_) {
            QTimer::singleShot(0, this, std::exchange(then_, nullptr));
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> then_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    const int top = std::atoi(argv[1]);
    QTemporaryDir base;
    if (!base.isValid()) return 3;
    vdl::engine::tmaincontext context;
    vdl::engine::twebcammanager manager(context, base.path().toStdString() + "/", context.Extra1,
                                        context.Config, vdl::testing::IdleThreads());
    manager.LoadCameras();

    QMainWindow main;
    main.setWindowTitle(QStringLiteral("PTZ-koe"));
    auto* toolbar = main.addToolBar(QStringLiteral("ToolBar2"));
    auto* live = new vdl::ui::LiveView(context, manager, &main);
    main.setCentralWidget(live);
    vdl::ui::PtzControls ptz(context, manager, *toolbar, *live, {}, &main);
    main.resize(900, 600);
    main.move(0, top);

    FirstExposure pressed([&] {
        ptz.PtzButton().click();
        ptz.UdButton().click();
        std::printf("pressed\n");
        std::fflush(stdout);
    });
    main.show();
    main.windowHandle()->installEventFilter(&pressed);
    return app.exec();
}
