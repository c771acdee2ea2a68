#pragma once
// The docking bar's rules without a window: where a bar docks, how it hides and slides, which
// edge a drag proposes, how sizes snap and what a move leaves behind. The window (TAppBar)
// feeds it the moves and ticks; everything it does to the desktop goes through IDesktopHost.
// Main thread only.
#include <chrono>
#include <functional>
#include <optional>

#include "platform/clock.h"
#include "ui/appbar/cambardata.h"
#include "ui/appbar/idesktophost.h"

namespace vdl::ui {

inline constexpr const char* kAutoHideTaken =
    "There is already an auto hidden window on this edge.\n\r"
    "Only one auto hidden window is allowed on each edge.";

// What part of the window a point is over, before and after the bar's own rules.
enum class BarHit {
    Client, Caption, Border, Left, Right, Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight
};
// The side or corner a size drag moves.
enum class BarSide { Left, Right, Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight };

struct BarLimits {
    int min_width = 0;
    int min_height = 0;
    int max_width = 0;
    int max_height = 0;
};

class AppBarCore {
  public:
    AppBarCore(IDesktopHost& host, vdl::platform::Clock& clock);

    CAMBARDATA& Data() { return data_; }
    const CAMBARDATA& Data() const { return data_; }
    // The information box of a refused auto-hide place; unset shows nothing.
    std::function<void(const char* text)> WarnAutoHideTaken;

    // The window exists at form: it floats there until an edge is applied.
    void Start(const BarRect& form);
    // Gives the docking space back (the window goes).
    void Stop() { ApplyEdge(abeUnknown); }

    TAppBarEdge CurrentEdge() const;
    std::uint8_t MovingEdge() const { return moving_edge_; }
    bool BarShown() const { return bar_shown_; }
    bool FullScreenAppOpen() const { return full_screen_; }
    // Where the window is meant to be; a slide still under way ends there.
    const BarRect& Geometry() const { return geometry_; }

    void ApplyEdge(std::uint8_t edge);
    void Reapply() { ApplyEdge(CurrentEdge()); }
    void DockRect(std::uint8_t edge, BarRect& rect) const;
    bool PlaceForAutoHide(bool show, BarRect& rect) const;
    void ShowOrHide(bool show);
    void SlideTo(const BarRect& target);
    // One frame of a slide: true while the slide goes on.
    bool SlideStep();
    bool Sliding() const { return slide_.has_value(); }
    void AutoHideTick();
    void FullScreenAppChanged(bool open);
    void AppBarPosChanged();

    std::uint8_t EdgeAtCursor(int x, int y) const;
    std::uint8_t EdgeFromPoint(std::uint8_t flags, int x, int y) const;
    BarHit HitTest(BarHit answer, bool button_down, bool over_child, int x, int y,
                   const BarRect& client) const;
    void BeginMove() { moving_edge_ = CurrentEdge(); }
    // The proposed rectangle of a move, with the pointer at (x, y).
    void Moving(int x, int y, BarRect& rect);
    void EndMove();
    void Sizing(BarSide side, BarRect& rect) const;
    BarLimits Limits() const;

  private:
    std::uint8_t RegisteredAutoHideEdge() const;
    void UpdateFrameStyle(bool during_move, std::uint8_t edge);
    void Place(const BarRect& rect);

    struct Slide {
        vdl::platform::Clock::MonoTime start;
        BarRect from;
        BarRect to;
    };

    IDesktopHost& host_;
    vdl::platform::Clock& clock_;
    CAMBARDATA data_;
    std::uint8_t moving_edge_ = abeUnknown;
    bool full_screen_ = false;
    bool bar_shown_ = false;
    BarRect geometry_;
    std::optional<Slide> slide_;
};

}  // namespace vdl::ui
