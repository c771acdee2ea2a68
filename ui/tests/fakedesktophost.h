#pragma once
// A desktop in memory for the docking bar: a 1024 x 768 screen, reservations that shrink the
// work area, one auto-hide owner per edge shared by every host on the same FakeDesktop (as the
// X selections are shared by every client of a display), and a log of the window's moves.
#include <array>
#include <map>
#include <vector>

#include "ui/appbar/idesktophost.h"

namespace vdl::ui::testing {

struct FakeDesktop {
    BarRect screen{0, 0, 1024, 768};
    // Space held by bars of other programs, per edge (pixels from the screen's side).
    std::array<int, 4> others{};
    std::array<const void*, 4> auto_hide_owner{};
};

class FakeDesktopHost final : public IDesktopHost {
  public:
    explicit FakeDesktopHost(FakeDesktop& desktop) : desktop_(desktop) {}

    bool can_dock = true;
    bool ctrl = false;
    bool active = false;
    bool full_screen = false;
    bool full_window_drag = true;
    int cursor_x = 0;
    int cursor_y = 0;
    BarRect window;
    std::vector<BarRect> moves;
    std::vector<BarStacking> stackings;
    std::vector<bool> frames;
    // The reservation this host holds: edge and thickness (abeFloat: none).
    TAppBarEdge reserved_edge = abeFloat;
    int reserved = 0;

    bool CanDock() const override { return can_dock; }
    BarRect Screen() const override { return desktop_.screen; }
    BarRect WorkArea() const override {
        BarRect w = desktop_.screen;
        for (int e = 0; e < 4; ++e) Shrink(w, e, desktop_.others[e] + Own(e));
        return w;
    }
    void QueryPos(TAppBarEdge, BarRect& rect) const override {
        for (int e = 0; e < 4; ++e)
            Shrink(rect, e, desktop_.others[e]);
    }
    void SetPos(TAppBarEdge edge, BarRect& rect) override {
        if (edge > abeBottom) {
            reserved_edge = abeFloat;
            reserved = 0;
            return;
        }
        reserved_edge = edge;
        reserved = (edge == abeLeft || edge == abeRight) ? rect.Width() : rect.Height();
    }
    bool ClaimAutoHide(TAppBarEdge edge, bool claim) override {
        auto& owner = desktop_.auto_hide_owner[edge];
        if (!claim) {
            if (owner == this) owner = nullptr;
            return true;
        }
        if (owner && owner != this) return false;
        owner = this;
        return true;
    }
    bool OwnsAutoHide(TAppBarEdge edge) const override {
        return desktop_.auto_hide_owner[edge] == this;
    }
    BarRect WindowRect() const override { return window; }
    void MoveWindow(const BarRect& rect) override {
        window = rect;
        moves.push_back(rect);
    }
    void SetStacking(BarStacking s) override { stackings.push_back(s); }
    void SetFloatingFrame(bool floating) override { frames.push_back(floating); }
    bool IsActiveWindow() const override { return active; }
    bool FullScreenActive() const override { return full_screen; }
    void CursorPos(int& x, int& y) const override {
        x = cursor_x;
        y = cursor_y;
    }
    bool CtrlDown() const override { return ctrl; }
    int BorderWidth() const override { return 1; }
    int BorderHeight() const override { return 1; }
    int DoubleClickWidth() const override { return 4; }
    int DoubleClickHeight() const override { return 4; }
    int ScrollBarWidth() const override { return 16; }
    int ScrollBarHeight() const override { return 16; }
    bool FullWindowDrag() const override { return full_window_drag; }

  private:
    int Own(int e) const { return reserved_edge == e ? reserved : 0; }
    static void Shrink(BarRect& r, int edge, int by) {
        switch (edge) {
            case abeLeft: r.left += by; break;
            case abeTop: r.top += by; break;
            case abeRight: r.right -= by; break;
            case abeBottom: r.bottom -= by; break;
            default: break;
        }
    }
    FakeDesktop& desktop_;
};

}  // namespace vdl::ui::testing
