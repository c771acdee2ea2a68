/*
 * Works out where a desktop bar belongs, docked, floating or auto-hidden, and moves its window
 * through host_. ApplyEdge settles an edge with all that follows from it: auto-hide claim,
 * reserved space, position and stacking. During a drag Moving tries out edges in moving_edge_,
 * then EndMove stores the sizes and calls ApplyEdge. SlideTo only begins a slide; SlideStep has to
 * be called until it returns false. Meanwhile geometry_ already holds the goal, not the place
 * where the window is drawn.
 */
#include "ui/appbar/appbarcore.h"

#include <cstdlib>

namespace vdl::ui {

namespace {

// Relies on the order of the values: the four screen edges come first, floating and unknown lie
// above abeBottom.
bool Docked(std::uint8_t edge) { return edge <= abeBottom; }

}  // namespace

AppBarCore::AppBarCore(IDesktopHost& host, vdl::platform::Clock& clock)
    : host_(host), clock_(clock) {
    const BarRect screen = host_.Screen();
    data_ = CAMBARDATA::Defaults(screen.Width(), screen.Height());
}

void AppBarCore::Start(const BarRect& form) {
    data_.SetFloatRect(form);
    geometry_ = form;
    Reapply();
}

// While a drag is under way the edge under trial counts, not the stored one.
TAppBarEdge AppBarCore::CurrentEdge() const {
    return static_cast<TAppBarEdge>(moving_edge_ != abeUnknown ? moving_edge_ : data_.Edge());
}

std::uint8_t AppBarCore::RegisteredAutoHideEdge() const {
    for (std::uint8_t e = abeLeft; e <= abeBottom; ++e)
        if (host_.OwnsAutoHide(static_cast<TAppBarEdge>(e))) return e;
    return abeUnknown;
}

void AppBarCore::Place(const BarRect& rect) {
    // A slide still running would otherwise move the window away again at its next step.
    slide_.reset();
    geometry_ = rect;
    host_.MoveWindow(rect);
}

void AppBarCore::ApplyEdge(std::uint8_t edge) {
    // A desktop that cannot reserve space keeps the bar floating.
    if (Docked(edge) && !host_.CanDock()) edge = abeFloat;
    // Give up the old claim first, or a bar that changes edge would go on holding the one it left.
    const std::uint8_t registered = RegisteredAutoHideEdge();
    if (registered != abeUnknown) host_.ClaimAutoHide(static_cast<TAppBarEdge>(registered), false);
    data_.SetEdge(edge);
    BarRect none;
    if (edge == abeUnknown) {
        host_.SetPos(abeUnknown, none);
    } else if (edge == abeFloat) {
        host_.SetPos(abeFloat, none);
        Place(data_.FloatRect());
    } else {
        const TAppBarEdge current = CurrentEdge();
        // If the edge's auto-hide place is refused, the bar turns auto-hide off and docks as an
        // ordinary bar, so the steps below reserve space for it.
        if (data_.AutoHide() == 1 && !host_.ClaimAutoHide(current, true)) {
            data_.SetAutoHide(0);
            if (WarnAutoHideTaken) WarnAutoHideTaken(kAutoHideTaken);
        }
        BarRect rect;
        DockRect(current, rect);
        // An auto-hide bar reserves nothing: it lies over the other windows.
        if (data_.AutoHide() == 1)
            host_.SetPos(abeFloat, none);
        else
            host_.SetPos(current, rect);
        // Changes rect only for an auto-hide bar, which stays hidden if it was hidden; an ordinary
        // bar keeps the docked rectangle.
        PlaceForAutoHide(bar_shown_, rect);
        SlideTo(rect);
    }
    if (edge == abeUnknown) return;  // a bar taken off the desktop keeps its window as it is
    if (data_.AlwaysOnTop() == 0)
        host_.SetStacking(BarStacking::Normal);
    else
        host_.SetStacking(full_screen_ ? BarStacking::Bottom : BarStacking::Topmost);
    UpdateFrameStyle(false, edge);
}

void AppBarCore::UpdateFrameStyle(bool during_move, std::uint8_t edge) {
    // The frame changes only once a move has ended: a window manager re-framing the window
    // under the pointer would end the drag.
    if (during_move) return;
    host_.SetFloatingFrame(edge == abeFloat);
}

// Floating leaves rect untouched, and an unknown edge gives the whole screen. For a dock the bar
// keeps the full length of the edge and only its thickness is cut to the stored size.
void AppBarCore::DockRect(std::uint8_t edge, BarRect& rect) const {
    if (edge == abeFloat) return;
    rect = host_.Screen();
    if (edge > abeBottom) return;
    const auto e = static_cast<TAppBarEdge>(edge);
    // An auto-hide bar skips the query and is measured against the whole screen, since it reserves
    // no space.
    if (data_.AutoHide() != 1) host_.QueryPos(e, rect);
    switch (e) {
        case abeLeft: rect.right = rect.left + data_.VertDockSize(); break;
        case abeTop: rect.bottom = rect.top + data_.HorzDockSize(); break;
        case abeRight: rect.left = rect.right - data_.VertDockSize(); break;
        case abeBottom: rect.top = rect.bottom - data_.HorzDockSize(); break;
        default: break;
    }
}

// Returns false and leaves rect alone unless the bar is docked with auto-hide. A hidden bar keeps
// a strip two borders wide on the screen: at the left edge, with width 200 and border 4, x is 8 -
// 200 = -192, so 8 pixels stay visible. On a screen 1920 wide the right edge gives x = 1912.
bool AppBarCore::PlaceForAutoHide(bool show, BarRect& rect) const {
    const std::uint8_t edge = CurrentEdge();
    if (!Docked(edge) || data_.AutoHide() == 0) return false;
    const int w = rect.Width();
    const int h = rect.Height();
    const BarRect screen = host_.Screen();
    const int sw = screen.Width();
    const int sh = screen.Height();
    const int bx = host_.BorderWidth();
    const int by = host_.BorderHeight();
    int x = 0;
    int y = 0;
    switch (edge) {
        case abeLeft: x = show ? 0 : 2 * bx - w; break;
        case abeTop: y = show ? 0 : 2 * by - h; break;
        case abeRight: x = show ? sw - w : sw - 2 * bx; break;
        case abeBottom: y = show ? sh - h : sh - 2 * by; break;
        default: break;
    }
    rect = BarRect::FromSize(x, y, w, h);
    return true;
}

void AppBarCore::ShowOrHide(bool show) {
    BarRect rect = geometry_;
    // A bar that cannot auto-hide counts as shown whatever was asked for.
    bar_shown_ = true;
    if (PlaceForAutoHide(show, rect)) {
        bar_shown_ = show;
        SlideTo(rect);
    }
}

void AppBarCore::SlideTo(const BarRect& target) {
    const BarRect now = host_.WindowRect();
    if (data_.SlideEffect() == 1 && host_.FullWindowDrag() && target != now &&
        data_.SlideTime() > 0) {
        // The bar is where it is meant to be at once; only the picture follows frame by frame.
        geometry_ = target;
        // Starts from where the window is now, so a slide that interrupts another goes on without
        // a jump.
        slide_ = Slide{clock_.Monotonic(), now, target};
        return;
    }
    Place(target);
}

// Returns true while more frames are due. The last step moves to the exact goal, however late it
// comes.
bool AppBarCore::SlideStep() {
    if (!slide_) return false;
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    const long long t = duration_cast<milliseconds>(clock_.Monotonic() - slide_->start).count();
    const long long total = data_.SlideTime();
    if (t >= total || total <= 0) {
        // Copied first, because the reset destroys the slide that holds it.
        const BarRect to = slide_->to;
        slide_.reset();
        host_.MoveWindow(to);
        return false;
    }
    const auto step = [&](long long cur, long long target) {
        // Linear in time: from -192 to 0 in 400 ms, after 100 ms the value is -192 + 48 = -144.
        return static_cast<int>(cur - t * (cur - target) / total);
    };
    const BarRect& a = slide_->from;
    const BarRect& b = slide_->to;
    host_.MoveWindow(BarRect::FromSize(step(a.left, b.left), step(a.top, b.top),
                                       step(a.Width(), b.Width()), step(a.Height(), b.Height())));
    return true;
}

void AppBarCore::AutoHideTick() {
    const bool full = host_.FullScreenActive();
    // Comes before the active-window test, so a full-screen change is noticed even while the bar
    // is active.
    if (full != full_screen_) FullScreenAppChanged(full);
    if (host_.IsActiveWindow()) return;
    int x = 0;
    int y = 0;
    host_.CursorPos(x, y);
    BarRect near = geometry_;
    const int dx = 2 * host_.DoubleClickWidth();
    const int dy = 2 * host_.DoubleClickHeight();
    // The pointer may stray a little before the bar hides: a double-click width of 4 gives a
    // margin of 8 pixels on either side.
    near = {near.left - dx, near.top - dy, near.right + dx, near.bottom + dy};
    if (!near.Contains(x, y)) ShowOrHide(false);
}

void AppBarCore::FullScreenAppChanged(bool open) {
    // Set before the bar is applied again, since ApplyEdge puts an always-on-top bar at the bottom
    // while a full-screen program is open.
    full_screen_ = open;
    Reapply();
}

void AppBarCore::AppBarPosChanged() {
    // Floating and auto-hide bars take no part in sharing the edges, so changes by other bars do
    // not move them.
    if (CurrentEdge() != abeFloat && data_.AutoHide() != 1) Reapply();
}

std::uint8_t AppBarCore::EdgeAtCursor(int x, int y) const {
    if (host_.CtrlDown() && HasFlag(data_.Flags(), abfAllowFloat)) return abeFloat;
    return EdgeFromPoint(data_.Flags(), x, y);
}

// Picks the edge for a pointer position: floating well inside the work area, otherwise the nearest
// side, if flags allow it.
std::uint8_t AppBarCore::EdgeFromPoint(std::uint8_t flags, int x, int y) const {
    const bool any_edge = (flags & 15) != 0;
    if (HasFlag(flags, abfAllowFloat)) {
        BarRect inner = host_.WorkArea();
        inner.left += host_.ScrollBarWidth();
        inner.right -= host_.ScrollBarWidth();
        inner.top += host_.ScrollBarHeight();
        inner.bottom -= host_.ScrollBarHeight();
        // Docking starts within one scroll bar's width or height of the work area's border; if no
        // edge is allowed, every point floats.
        if (inner.Contains(x, y) || !any_edge) return abeFloat;
    }
    const BarRect screen = host_.Screen();
    const long long sw = screen.Width();
    const long long sh = screen.Height();
    const long long dx = x - sw / 2;
    const long long dy = y - sh / 2;
    TAppBarEdge edge;
    // The screen's diagonals split it into four triangles, compared by cross-multiplying to avoid
    // division. On 1920 x 1080 the point (100, 500) has dx -860 and dy -40; 928800 is not below
    // 76800, so it belongs to the left edge. A tie goes to left or right.
    if (sh * std::llabs(dx) < sw * std::llabs(dy))
        edge = dy < 0 ? abeTop : abeBottom;
    else
        edge = dx < 0 ? abeLeft : abeRight;
    if (HasFlag(flags, static_cast<TAppBarFlag>(edge))) return edge;
    if (HasFlag(flags, abfAllowFloat)) return abeFloat;
    // Neither the side nor floating is allowed: stay at the stored edge.
    return data_.Edge();
}

BarHit AppBarCore::HitTest(BarHit answer, bool button_down, bool over_child, int x, int y,
                           const BarRect& client) const {
    // Reporting the caption lets the bar be dragged by its empty client area.
    if (button_down && answer == BarHit::Client && !over_child) return BarHit::Caption;
    const std::uint8_t edge = CurrentEdge();
    // A size step of 0 locks that direction against resizing.
    const bool no_w = data_.HorzSizeInc() == 0;
    const bool no_h = data_.VertSizeInc() == 0;
    if (edge == abeFloat) {
        switch (answer) {
            case BarHit::Left:
            case BarHit::Right: return no_w ? BarHit::Border : answer;
            case BarHit::Top:
            case BarHit::Bottom: return no_h ? BarHit::Border : answer;
            case BarHit::TopLeft:
            case BarHit::TopRight:
            case BarHit::BottomLeft:
            case BarHit::BottomRight: {
                if (!no_w && !no_h) return answer;
                if (no_w && no_h) return BarHit::Border;
                const bool top = answer == BarHit::TopLeft || answer == BarHit::TopRight;
                const bool left = answer == BarHit::TopLeft || answer == BarHit::BottomLeft;
                // A corner with one locked direction acts as the side that can still move.
                if (no_w) return top ? BarHit::Top : BarHit::Bottom;
                return left ? BarHit::Left : BarHit::Right;
            }
            default: return answer;
        }
    }
    const bool sizing = answer >= BarHit::Left && answer <= BarHit::BottomRight;
    if (!Docked(edge) || !sizing) return answer;
    // A docked bar can be resized only by its inner side, the one facing the desktop; the other
    // sides act as plain border.
    switch (edge) {
        case abeLeft:
            if (!no_w && x >= client.right) return BarHit::Right;
            break;
        case abeTop:
            if (!no_h && y >= client.bottom) return BarHit::Bottom;
            break;
        case abeRight:
            if (!no_w && x < client.left) return BarHit::Left;
            break;
        case abeBottom:
            if (!no_h && y < client.top) return BarHit::Top;
            break;
        default: break;
    }
    return BarHit::Border;
}

void AppBarCore::Moving(int x, int y, BarRect& rect) {
    const std::uint8_t proposed = EdgeAtCursor(x, y);
    if (moving_edge_ != abeFloat && proposed == abeFloat) {
        // Leaving a dock: the float size hangs from the pointer by the middle of its top.
        const BarRect f = data_.FloatRect();
        const int w = f.Width();
        const int h = f.Height();
        // With the pointer at x = 500 and a width of 300, the left side lands at 350.
        rect = BarRect::FromSize(x - w / 2, y, w, h);
    }
    moving_edge_ = proposed;
    DockRect(proposed, rect);
    UpdateFrameStyle(true, proposed);
}

void AppBarCore::EndMove() {
    const std::uint8_t proposed = moving_edge_;
    // Cleared before ApplyEdge, which asks CurrentEdge and must get the stored edge again.
    moving_edge_ = abeUnknown;
    const BarRect rect = host_.WindowRect();
    // Back on the same edge, the move may have been a resize, so the thickness is kept for that
    // direction.
    if (proposed == data_.Edge()) {
        if (proposed == abeTop || proposed == abeBottom) data_.SetHorzDockSize(rect.Height());
        if (proposed == abeLeft || proposed == abeRight) data_.SetVertDockSize(rect.Width());
    }
    if (proposed == abeFloat) {
        if (data_.Edge() == abeFloat) {
            data_.SetFloatRect(rect);
        } else {
            const BarRect work = host_.WorkArea();
            const BarRect old = data_.FloatRect();
            // A bar pulled off a dock can still have the dock's length. If it fills the work area
            // in either direction, it keeps its new corner but takes the old floating size.
            const bool too_big = rect.Width() >= work.Width() || rect.Height() >= work.Height();
            data_.SetFloatRect(too_big ? BarRect::FromSize(rect.left, rect.top, old.Width(),
                                                           old.Height())
                                       : rect);
        }
    }
    ApplyEdge(proposed);
}

void AppBarCore::Sizing(BarSide side, BarRect& rect) const {
    const bool floating = data_.Edge() == abeFloat;
    const int min_w = floating ? data_.MinWidth() : data_.MinVertDockSize();
    const int min_h = floating ? data_.MinHeight() : data_.MinHorzDockSize();
    const auto snap = [](int size, int minimum, int inc) {
        if (inc == 0) return size;
        // Rounds to the nearest whole step above the minimum: with minimum 100 and step 20, 137
        // becomes 140 and 129 becomes 120.
        return minimum + inc * ((size - minimum + inc / 2) / inc);
    };
    const int w = snap(rect.Width(), min_w, data_.HorzSizeInc());
    const int h = snap(rect.Height(), min_h, data_.VertSizeInc());
    const bool left = side == BarSide::Left || side == BarSide::TopLeft ||
                      side == BarSide::BottomLeft;
    const bool right = side == BarSide::Right || side == BarSide::TopRight ||
                       side == BarSide::BottomRight;
    const bool top = side == BarSide::Top || side == BarSide::TopLeft || side == BarSide::TopRight;
    const bool bottom = side == BarSide::Bottom || side == BarSide::BottomLeft ||
                        side == BarSide::BottomRight;
    // The side opposite the dragged one stays put, so snapping never shifts the whole bar.
    if (left) rect.left = rect.right - w;
    if (right) rect.right = rect.left + w;
    if (top) rect.top = rect.bottom - h;
    if (bottom) rect.bottom = rect.top + h;
}

BarLimits AppBarCore::Limits() const {
    const std::uint8_t edge = CurrentEdge();
    if (edge == abeFloat)
        return {data_.MinWidth(), data_.MinHeight(), data_.MaxWidth(), data_.MaxHeight()};
    const BarRect screen = host_.Screen();
    BarLimits l{data_.MinVertDockSize(), data_.MinHorzDockSize(), data_.MaxVertDockSize(),
                data_.MaxHorzDockSize()};
    // Along its edge a docked bar may be as long as the screen; the stored maximum limits only its
    // thickness.
    if (edge == abeTop || edge == abeBottom) l.max_width = screen.Width();
    if (edge == abeLeft || edge == abeRight) l.max_height = screen.Height();
    return l;
}

}  // namespace vdl::ui
