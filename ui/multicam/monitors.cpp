/*
 * Finds the monitor a window is on and moves windows between monitors, using positions in the
 * current screen list as monitor numbers. The numbers hold only while that list stays the same.
 */
#include "ui/multicam/monitors.h"

#include <cstdlib>
#include <limits>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vdl::ui {

namespace {

// Squared distance from a point to a rectangle, 0 inside.
long long Distance(const QRect& r, QPoint p) {
    // For a monitor spanning x 0 to 1919, a point at x 2000 gives 81; 64-bit values leave room for
    // the squares.
    const long long dx = p.x() < r.left()    ? r.left() - p.x()
                         : p.x() > r.right() ? p.x() - r.right()
                                             : 0;
    const long long dy = p.y() < r.top()      ? r.top() - p.y()
                         : p.y() > r.bottom() ? p.y() - r.bottom()
                                              : 0;
    return dx * dx + dy * dy;
}

}  // namespace

int MonitorCount() {
    return static_cast<int>(QGuiApplication::screens().size());
}

int MonitorIndexOfWindow(const QWidget& window) {
    const auto screens = QGuiApplication::screens();
    const QPoint centre = window.frameGeometry().center();
    int best = 0;
    long long nearest = std::numeric_limits<long long>::max();
    for (int i = 0; i < screens.size(); ++i) {
        const long long d = Distance(screens[i]->geometry(), centre);
        // The strict comparison gives a tie to the lower number.
        if (d < nearest) {
            nearest = d;
            best = i;
        }
    }
    return best;
}

bool MoveWindowToMonitor(QWidget& window, int index, bool fill) {
    const auto screens = QGuiApplication::screens();
    const int current = MonitorIndexOfWindow(window);
    // With no screens the current index is 0, which the first test rejects before the list is
    // indexed.
    if (current >= screens.size() || index < 0 || index >= screens.size() || current == index)
        return false;
    const QRect frame = window.frameGeometry();
    if (!frame.isValid()) return false;
    const QRect from = screens[current]->geometry();
    const QRect to = screens[index]->geometry();
    if (fill) {
        window.move(to.topLeft());
        // move() places the outer frame but resize() sets the inside, so the frame's share is
        // taken off: a 16 by 39 border on a 1920 by 1080 monitor leaves 1904 by 1041.
        window.resize(to.size() - (frame.size() - window.size()));
    } else {
        // The offset is used without its sign: a window hanging 8 pixels over the left edge lands
        // 8 pixels inside the new one.
        window.move(to.left() + std::abs(from.left() - frame.left()),
                    to.top() + std::abs(from.top() - frame.top()));
    }
    window.update();
    return true;
}

}  // namespace vdl::ui
