#pragma once
// The docking bar on an X server with an EWMH window manager. A docked bar is a DOCK window
// whose _NET_WM_STRUT_PARTIAL (and _NET_WM_STRUT) reserve its side of the screen; the window
// manager takes the space out of _NET_WORKAREA and gives it back when the window goes, also
// when the process dies. The one auto-hide bar per edge owns the X selection
// "_VDL_APPBAR_AUTOHIDE_<edge>", which the server frees with its owner. Stacking goes through
// _NET_WM_STATE_ABOVE/_BELOW requests; a full-screen program is the active window carrying
// _NET_WM_STATE_FULLSCREEN.
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "ui/appbar/widgetdesktophost.h"

namespace vdl::ui {

class X11DesktopHost final : public WidgetDesktopHost {
  public:
    // nullptr when the application does not run on X11.
    static std::unique_ptr<X11DesktopHost> Create(QWidget& window);
    ~X11DesktopHost() override;

    bool CanDock() const override { return true; }
    BarRect WorkArea() const override;
    void QueryPos(TAppBarEdge edge, BarRect& rect) const override;
    void SetPos(TAppBarEdge edge, BarRect& rect) override;
    bool ClaimAutoHide(TAppBarEdge edge, bool claim) override;
    bool OwnsAutoHide(TAppBarEdge edge) const override;
    void SetStacking(BarStacking stacking) override;
    void SetFloatingFrame(bool floating) override;
    bool FullScreenActive() const override;
    // PropertyNotify of the root window's _NET_WORKAREA, which the window manager rewrites
    // whenever any window's strut changes (also when the sum stays the same).
    void WatchWorkArea(std::function<void()> changed) override;

  private:
    class RootWatch;
    // The space the other windows' struts take from each side of the screen: left, top,
    // right, bottom; nullopt when the window manager's client list cannot be read.
    std::optional<std::array<int, 4>> OthersStruts() const;
    X11DesktopHost(QWidget& window, xcb_connection_t* connection);
    xcb_window_t Window() const;
    xcb_atom_t AutoHideAtom(TAppBarEdge edge) const;
    void WriteStruts(const std::array<std::uint32_t, 12>& strut);

    xcb_connection_t* connection_;
    std::unique_ptr<xcb_ewmh_connection_t> ewmh_;
    xcb_window_t root_ = 0;
    std::array<xcb_atom_t, 4> auto_hide_atoms_{};
    std::optional<std::array<std::uint32_t, 12>> strut_;
    std::optional<BarStacking> stacking_;
    // Our own reservation: its edge and thickness, added back to the work area when asked
    // where the bar may go.
    TAppBarEdge reserved_edge_ = abeFloat;
    int reserved_ = 0;
    std::unique_ptr<RootWatch> root_watch_;
};

}  // namespace vdl::ui
