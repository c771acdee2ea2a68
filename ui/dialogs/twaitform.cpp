#include "ui/dialogs/twaitform.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/thread/mainthread.h"
#include "ui/dialogs/windowshowwatch.h"

namespace vdl::ui {

Twaitform::Twaitform(QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Label1_(new QLabel(QString::fromUtf8(kWaitformLine), this)) {
    setObjectName(QStringLiteral("Twaitform"));
    setWindowTitle(QStringLiteral("Pysäytän kamerat..."));
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(Label1_);
}

QString Twaitform::Line() const {
    return Label1_->text();
}

void Twaitform::ShowPainted(std::chrono::milliseconds bound) {
    // The native window exists before it is shown, so the watch hears of this showing only.
    winId();
    QWindow* window = windowHandle();
    const WindowShowWatch watch(*window);
    show();
    raise();
    const auto exposed = [window] { return window->isExposed(); };
    // Qt paints a window as it learns that it is exposed; the events (not the operator's:
    // nothing is to be clicked while the cameras stop) run until then, or until the window
    // manager has said that it keeps the window off the screen: on a desktop other than the
    // current one (openbox puts it on the main window's), or iconic. No one sees the wait then,
    // and it does not wait for the window.
    vdl::platform::MainThread::WaitServing(
        [&] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return exposed() || watch.KeptOffScreen();
        },
        bound);
    if (!exposed()) return;
    repaint();
    // The paint's requests go out to the window system with the next round of events, and the
    // wait begins once it has drawn them.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    watch.Sync();
}

}  // namespace vdl::ui
