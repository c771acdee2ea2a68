#include "ui/dialogs/twaitform.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/thread/mainthread.h"

namespace vdl::ui {

Twaitform::Twaitform(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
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
    show();
    raise();
    QWindow* window = windowHandle();
    const auto exposed = [window] { return window != nullptr && window->isExposed(); };
    // Qt paints a window as it learns that it is exposed; the events (not the operator's:
    // nothing is to be clicked while the cameras stop) run until then.
    vdl::platform::MainThread::WaitServing(
        [&exposed] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return exposed();
        },
        bound);
    if (!exposed()) return;
    repaint();
    // The paint's requests go out to the window system with the next round of events.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace vdl::ui
