#pragma once
// What the docking bar needs of the desktop: the screen, the reservation of work-area space
// for a docked bar, the one auto-hide bar per edge, the bar window's geometry, stacking and
// frame, and the pointer and keyboard state. X11DesktopHost speaks to an X server; a host
// that cannot reserve space (CanDock false) leaves the bar floating.
#include <functional>

#include "ui/appbar/appbargeometry.h"

namespace vdl::ui {

enum class BarStacking { Normal, Bottom, Topmost };

class IDesktopHost {
  public:
    virtual ~IDesktopHost() = default;

    virtual bool CanDock() const = 0;
    // The primary screen (0, 0, width, height) and the work area left by other bars.
    virtual BarRect Screen() const = 0;
    virtual BarRect WorkArea() const = 0;
    // Shrinks a whole-screen rectangle on the edge past the space other bars hold.
    virtual void QueryPos(TAppBarEdge edge, BarRect& rect) const = 0;
    // Reserves the rectangle on the edge (it may be adjusted); abeFloat or abeUnknown gives
    // every reservation back.
    virtual void SetPos(TAppBarEdge edge, BarRect& rect) = 0;
    // Claims (false when another bar holds the edge) or frees the edge's auto-hide place.
    virtual bool ClaimAutoHide(TAppBarEdge edge, bool claim) = 0;
    virtual bool OwnsAutoHide(TAppBarEdge edge) const = 0;

    // The bar window.
    virtual BarRect WindowRect() const = 0;
    virtual void MoveWindow(const BarRect& rect) = 0;
    virtual void SetStacking(BarStacking stacking) = 0;
    // A caption and a frame while floating, none while docked.
    virtual void SetFloatingFrame(bool floating) = 0;
    virtual bool IsActiveWindow() const = 0;
    // True when the window now active covers the screen (a full-screen program).
    virtual bool FullScreenActive() const = 0;

    // Pointer, keyboard and the sizes of the look in use.
    virtual void CursorPos(int& x, int& y) const = 0;
    virtual bool CtrlDown() const = 0;
    virtual int BorderWidth() const = 0;
    virtual int BorderHeight() const = 0;
    virtual int DoubleClickWidth() const = 0;
    virtual int DoubleClickHeight() const = 0;
    virtual int ScrollBarWidth() const = 0;
    virtual int ScrollBarHeight() const = 0;
    // Whether windows show their content while dragged (moves may then be animated).
    virtual bool FullWindowDrag() const = 0;

    // Called (later, on the main thread) whenever the desktop's work area may have changed:
    // another bar came, went or changed its reservation. A desktop without reservations never
    // calls it.
    virtual void WatchWorkArea(std::function<void()> changed) { (void)changed; }
};

}  // namespace vdl::ui
