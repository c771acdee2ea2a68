#pragma once
// The desktop as Qt alone sees it: the bar's own window, the primary screen and the pointer.
// It reserves no space, so a bar on it floats; X11DesktopHost adds the docking.
#include <QWidget>

#include "ui/appbar/idesktophost.h"

namespace vdl::ui {

class WidgetDesktopHost : public IDesktopHost {
  public:
    explicit WidgetDesktopHost(QWidget& window) : window_(window) {}

    bool CanDock() const override { return false; }
    BarRect Screen() const override;
    BarRect WorkArea() const override;
    void QueryPos(TAppBarEdge, BarRect&) const override {}
    void SetPos(TAppBarEdge, BarRect&) override {}
    bool ClaimAutoHide(TAppBarEdge, bool) override { return false; }
    bool OwnsAutoHide(TAppBarEdge) const override { return false; }

    // Frame position and client size, both ways, so a window put back where it was read does
    // not creep by its frame.
    BarRect WindowRect() const override;
    void MoveWindow(const BarRect& rect) override;
    void SetStacking(BarStacking stacking) override;
    void SetFloatingFrame(bool floating) override;
    bool IsActiveWindow() const override { return window_.isActiveWindow(); }
    bool FullScreenActive() const override { return false; }

    void CursorPos(int& x, int& y) const override;
    bool CtrlDown() const override;
    int BorderWidth() const override { return 1; }
    int BorderHeight() const override { return 1; }
    int DoubleClickWidth() const override { return 4; }
    int DoubleClickHeight() const override { return 4; }
    int ScrollBarWidth() const override;
    int ScrollBarHeight() const override { return ScrollBarWidth(); }
    bool FullWindowDrag() const override { return true; }

  protected:
    QWidget& Window() const { return window_; }
    // Window flags changed on a shown window hide it; it is shown again.
    void SetFlag(Qt::WindowType flag, bool on);

  private:
    QWidget& window_;
};

}  // namespace vdl::ui
