/*
 * Collapses a burst of resize events into a delayed layout pass: the event filter on the scroll
 * box and the grid starts the timer, and its tick redraws the page on view and refits the grid's
 * columns.
 */
#include "ui/liveview/resizetimer.h"

#include <QEvent>
#include <QScrollArea>

#include "ui/grid/cameragrid.h"
#include "ui/liveview/liveview.h"

namespace vdl::ui {

ResizeTimer::ResizeTimer(LiveView* live, CameraGrid* grid, QObject* parent)
    : QObject(parent), live_(live), grid_(grid) {
    setObjectName("resizetimer");
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { resizetimerTimer(); });
    if (live_) live_->ScrollBox().installEventFilter(this);
    if (grid_) grid_->installEventFilter(this);
}

bool ResizeTimer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) Start();
    return QObject::eventFilter(watched, event);
}

void ResizeTimer::Start() {
    // A running timer is not restarted, so the wait counts from the first resize of a burst, not
    // the last.
    if (!timer_.isActive()) timer_.start();
}

void ResizeTimer::resizetimerTimer() {
    try {
        const int panel =
            ThumbnailPanelWidth ? ThumbnailPanelWidth() : (grid_ ? grid_->width() : 0);
        // Leaves the timer running, so the tick repeats until the panel is at least 30 pixels
        // wide.
        if (grid_ && panel < 30) return;
        const std::optional<MainPage> page = VisiblePage ? VisiblePage() : MainPage::Picture;
        if (page == MainPage::Picture && live_ && !live_->CurrentPicture().image.isNull()) {
            live_->Redisplay();
        }
        if (page == MainPage::MultiCamera && MultiCamLayout) MultiCamLayout();
        timer_.stop();
        if (grid_) grid_->FitColumns();
    } catch (...) {
        // The next resize tries again.
    }
}

}  // namespace vdl::ui
