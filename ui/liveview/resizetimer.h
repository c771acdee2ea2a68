#pragma once
// resizetimer: after the window or the thumbnail panel changed size, lays the views out once
// (400 ms later) instead of on every step of the drag.
#include <functional>
#include <optional>

#include <QObject>
#include <QTimer>

#include "ui/liveview/framerules.h"

namespace vdl::ui {

class CameraGrid;
class LiveView;

class ResizeTimer : public QObject {
    Q_OBJECT
  public:
    static constexpr int kIntervalMs = 400;

    ResizeTimer(LiveView* live, CameraGrid* grid, QObject* parent = nullptr);

    std::function<std::optional<MainPage>()> VisiblePage;
    // The multi-camera page's cell layout, run while that page is shown.
    std::function<void()> MultiCamLayout;
    // The thumbnail panel's width (the grid's own width when unset).
    std::function<int()> ThumbnailPanelWidth;

    // FormResize and the show/hide commands: start unless already running.
    void Start();
    bool Active() const { return timer_.isActive(); }
    void resizetimerTimer();
    QTimer& Timer() { return timer_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    LiveView* live_;
    CameraGrid* grid_;
    QTimer timer_;
};

}  // namespace vdl::ui
