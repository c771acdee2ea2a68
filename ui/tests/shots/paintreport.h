#pragma once
// The screenshot programs print "painted N" (N = 1, 2, ...) on standard output each time their
// windows have been repainted and the X server holds the new pixels, so the screenshot tests
// grab the screen on that event instead of at guessed times (see GrabWhenPainted).
#include <cstdio>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>

namespace vdl::ui::testkit {

class PaintReport : public QObject {
  public:
    PaintReport() { QCoreApplication::instance()->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !pending_) {
            pending_ = true;
            // Queued: it runs once the whole repaint is done and its pixels were sent.
            QTimer::singleShot(0, this, [this] {
                pending_ = false;
                // A round trip to the X server: it has drawn everything sent before.
                QGuiApplication::sync();
                std::printf("painted %d\n", ++count_);
                std::fflush(stdout);
            });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool pending_ = false;
    int count_ = 0;
};

}  // namespace vdl::ui::testkit
