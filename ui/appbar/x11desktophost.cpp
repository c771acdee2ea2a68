/*
 * Docks a bar widget by talking to the X server and an EWMH window manager over Qt's own xcb
 * connection. Create builds the host only on X11; the constructor fetches the EWMH atoms, the root
 * window and one selection atom per edge, which the other methods rely on. To place the bar,
 * QueryPos trims a wished rectangle to the free space, and SetPos turns a rectangle into struts,
 * which WriteStruts sends when they differ from the last ones. strut_ and stacking_ remember what
 * was last asked and are reset when the window is mapped anew. When the EWMH atoms cannot be read,
 * ewmh_ is null and the work area and stacking come from the base class.
 */
#include "ui/appbar/x11desktophost.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>

#include "ui/x11/xcbkit.h"

// The X protocol's "none" for windows, as a plain number.
constexpr xcb_window_t kNoWindow = 0;

namespace vdl::ui {

namespace {

using x11::kNoAtom;
using x11::XcbReply;

// The 0 lets the server create a missing atom, so processes asking for the same name get the same
// number. The call waits for the reply; a failed request gives kNoAtom, which the auto-hide
// methods answer with false.
xcb_atom_t Intern(xcb_connection_t* c, const std::string& name) {
    XcbReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return r ? r->atom : kNoAtom;
}

}  // namespace

// Filters native events for as long as it exists, so holding it in root_watch_ is what keeps the
// watch running.
class X11DesktopHost::RootWatch final : public QAbstractNativeEventFilter {
  public:
    RootWatch(QWidget& window, xcb_window_t root, xcb_atom_t atom, std::function<void()> changed)
        : window_(&window), root_(root), atom_(atom), changed_(std::move(changed)) {
        qGuiApp->installNativeEventFilter(this);
    }
    ~RootWatch() override { qGuiApp->removeNativeEventFilter(this); }
    RootWatch(const RootWatch&) = delete;
    RootWatch& operator=(const RootWatch&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* notify = x11::AsPropertyNotify(type, message);
        // window_ turns null when the widget is destroyed, so a late event is ignored.
        if (!notify || notify->window != root_ || notify->atom != atom_ || !window_) return false;
        // Not from inside the event dispatch: the bar reserves and moves in its own turn.
        QMetaObject::invokeMethod(window_.data(), changed_, Qt::QueuedConnection);
        return false;  // Qt reads the new work area too
    }

  private:
    QPointer<QWidget> window_;
    xcb_window_t root_;
    xcb_atom_t atom_;
    std::function<void()> changed_;
};

// The constructor is private and needs a live connection, which is checked here. qGuiApp is null
// before the application object exists, and nativeInterface gives null on another platform such as
// Wayland.
std::unique_ptr<X11DesktopHost> X11DesktopHost::Create(QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return nullptr;
    return std::unique_ptr<X11DesktopHost>(new X11DesktopHost(window, x11->connection()));
}

X11DesktopHost::X11DesktopHost(QWidget& window, xcb_connection_t* connection)
    : WidgetDesktopHost(window), connection_(connection), ewmh_(new xcb_ewmh_connection_t{}) {
    // The atom requests go out in one batch and the replies are collected afterwards. If that
    // fails, ewmh_ becomes null, which the methods below test before using EWMH.
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection_, ewmh_.get());
    if (!xcb_ewmh_init_atoms_replies(ewmh_.get(), cookies, nullptr)) ewmh_.reset();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    // The first screen is taken, matching the screen number 0 passed to the EWMH calls below.
    root_ = screen ? screen->root : 0;
    // The order must follow the edge numbers, since AutoHideAtom indexes the atoms with the edge
    // itself.
    static const char* const kEdges[] = {"LEFT", "TOP", "RIGHT", "BOTTOM"};
    for (int e = 0; e < 4; ++e)
        auto_hide_atoms_[e] = Intern(connection_, std::string("_VDL_APPBAR_AUTOHIDE_") + kEdges[e]);
}

X11DesktopHost::~X11DesktopHost() {
    // The wipe frees what the EWMH library allocated inside the struct; the struct itself goes
    // with the unique_ptr. The connection is Qt's and stays open.
    if (ewmh_) xcb_ewmh_connection_wipe(ewmh_.get());
}

xcb_window_t X11DesktopHost::Window() const {
    // winId() makes Qt create the native window if there is none yet, so struts can be written
    // before the bar is first shown.
    return static_cast<xcb_window_t>(WidgetDesktopHost::Window().winId());
}

xcb_atom_t X11DesktopHost::AutoHideAtom(TAppBarEdge edge) const {
    // The bound keeps the index inside the four atoms; an edge past abeBottom has none.
    return edge <= abeBottom ? auto_hide_atoms_[edge] : kNoAtom;
}

BarRect X11DesktopHost::WorkArea() const {
    if (!ewmh_) return WidgetDesktopHost::WorkArea();
    xcb_ewmh_get_workarea_reply_t area{};
    if (!xcb_ewmh_get_workarea_reply(ewmh_.get(), xcb_ewmh_get_workarea(ewmh_.get(), 0), &area,
                                     nullptr))
        return WidgetDesktopHost::WorkArea();
    // Stays the answer when the list of work areas is empty.
    BarRect r = Screen();
    if (area.workarea_len > 0) {
        // The first desktop's area; every desktop has the same bars.
        const xcb_ewmh_geometry_t& g = area.workarea[0];
        r = BarRect::FromSize(static_cast<int>(g.x), static_cast<int>(g.y),
                              static_cast<int>(g.width), static_cast<int>(g.height));
    }
    // The geometries live in the reply's memory, so r is filled before this frees it.
    xcb_ewmh_get_workarea_reply_wipe(&area);
    return r;
}

void X11DesktopHost::WatchWorkArea(std::function<void()> changed) {
    // The old watch goes first, so two filters are never installed together and an empty callback
    // simply ends the watching.
    root_watch_.reset();
    if (!ewmh_ || root_ == kNoWindow || !changed) return;
    // Qt listens to the root's properties already; its event mask is kept and widened.
    XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, root_), nullptr));
    // your_event_mask is what this connection, shared with Qt, has selected. Setting the property
    // bit alone would replace it and cut off the other root events Qt asked for.
    const std::uint32_t mask =
        (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    root_watch_ = std::make_unique<RootWatch>(WidgetDesktopHost::Window(), root_,
                                              ewmh_->_NET_WORKAREA, std::move(changed));
}

// Takes the largest strut on each side, not the sum, because struts are measured from the screen
// edge: top panels of 30 and 50 give 50, not 80.
std::optional<std::array<int, 4>> X11DesktopHost::OthersStruts() const {
    if (!ewmh_) return std::nullopt;
    xcb_ewmh_get_windows_reply_t clients{};
    if (!xcb_ewmh_get_client_list_reply(ewmh_.get(), xcb_ewmh_get_client_list(ewmh_.get(), 0),
                                        &clients, nullptr))
        return std::nullopt;
    std::array<int, 4> sides{};
    const xcb_window_t own = Window();
    for (std::uint32_t i = 0; i < clients.windows_len; ++i) {
        const xcb_window_t w = clients.windows[i];
        // With our own strut counted, the bar would be pushed out of the space it already holds.
        if (w == own) continue;
        xcb_ewmh_wm_strut_partial_t partial{};
        xcb_ewmh_get_extents_reply_t plain{};
        std::array<std::uint32_t, 4> s{};
        // The plain strut is read only when the partial one is missing; a window with neither
        // keeps zeros.
        if (xcb_ewmh_get_wm_strut_partial_reply(
                ewmh_.get(), xcb_ewmh_get_wm_strut_partial(ewmh_.get(), w), &partial, nullptr))
            s = {partial.left, partial.top, partial.right, partial.bottom};
        else if (xcb_ewmh_get_wm_strut_reply(ewmh_.get(), xcb_ewmh_get_wm_strut(ewmh_.get(), w),
                                             &plain, nullptr))
            s = {plain.left, plain.top, plain.right, plain.bottom};
        // The values are unsigned and set by other programs. The cap of 1048576 keeps the cast to
        // int positive: 4294967295 counts as 1048576, not as -1.
        for (std::size_t k = 0; k < 4; ++k)
            sides[k] = std::max(sides[k], static_cast<int>(std::min<std::uint32_t>(s[k], 1u << 20)));
    }
    xcb_ewmh_get_windows_reply_wipe(&clients);
    return sides;
}

// Clips the rectangle without keeping its thickness: with 30 pixels taken at the top, a bar wished
// at 0 to 40 comes back as 30 to 40.
void X11DesktopHost::QueryPos(TAppBarEdge, BarRect& rect) const {
    BarRect free = WorkArea();
    if (const auto others = OthersStruts()) {
        // What the other windows reserve, read from their own struts: the work area alone
        // cannot tell a panel lying within our reservation from none at all.
        const BarRect screen = Screen();
        free = {screen.left + (*others)[0], screen.top + (*others)[1],
                screen.right - (*others)[2], screen.bottom - (*others)[3]};
    } else {
        // The work area already lacks our own strut: add it back, the rest belongs to others.
        switch (reserved_edge_) {
            // reserved_ is what SetPos last stored. With our 40 pixel bar at the top and a work
            // area starting at 40, free.top becomes 0 again.
            case abeLeft: free.left -= reserved_; break;
            case abeTop: free.top -= reserved_; break;
            case abeRight: free.right += reserved_; break;
            case abeBottom: free.bottom += reserved_; break;
            default: break;
        }
    }
    if (rect.left < free.left) rect.left = free.left;
    if (rect.top < free.top) rect.top = free.top;
    if (rect.right > free.right) rect.right = free.right;
    if (rect.bottom > free.bottom) rect.bottom = free.bottom;
}

// Stores the reservation for QueryPos and converts the rectangle to strut numbers. For an edge
// past abeBottom the array stays zero, which gives the space back.
void X11DesktopHost::SetPos(TAppBarEdge edge, BarRect& rect) {
    // left, right, top, bottom, then the first and last pixel of each along its side.
    std::array<std::uint32_t, 12> s{};
    const BarRect screen = Screen();
    // The property holds unsigned numbers; a negative coordinate becomes 0 instead of wrapping to
    // a huge one.
    const auto u = [](int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : v); };
    reserved_edge_ = edge <= abeBottom ? edge : abeFloat;
    reserved_ = 0;
    if (edge <= abeBottom) {
        const bool side = edge == abeLeft || edge == abeRight;
        // The strut's order of sides differs from the edge numbers.
        const int slot = edge == abeLeft ? 0 : edge == abeRight ? 1 : edge == abeTop ? 2 : 3;
        // Counted from the screen's side, so space between that side and the bar is included. A
        // right bar from 1840 to 1880 on a screen ending at 1920 reaches 80, while reserved_ is
        // only 40.
        const int reach = edge == abeLeft     ? rect.right
                          : edge == abeRight  ? screen.right - rect.left
                          : edge == abeTop    ? rect.bottom
                                              : screen.bottom - rect.top;
        s[static_cast<std::size_t>(slot)] = u(reach);
        s[static_cast<std::size_t>(4 + 2 * slot)] = u(side ? rect.top : rect.left);
        // The end is the last pixel, hence the -1. A top bar 40 high from 0 to 1920 has slot 2 and
        // gives s[2] = 40, s[8] = 0 and s[9] = 1919.
        s[static_cast<std::size_t>(5 + 2 * slot)] = u((side ? rect.bottom : rect.right) - 1);
        reserved_ = side ? rect.Width() : rect.Height();
    }
    WriteStruts(s);
}

void X11DesktopHost::WriteStruts(const std::array<std::uint32_t, 12>& s) {
    // Every change makes the window manager lay out every window again: only on change.
    if (!ewmh_ || (strut_ && *strut_ == s)) return;
    strut_ = s;
    const xcb_window_t w = Window();
    xcb_ewmh_set_wm_strut_partial(ewmh_.get(), w,
                                  xcb_ewmh_wm_strut_partial_t{s[0], s[1], s[2], s[3], s[4], s[5],
                                                              s[6], s[7], s[8], s[9], s[10], s[11]});
    // Also written for window managers that read only the older property.
    xcb_ewmh_set_wm_strut(ewmh_.get(), w, s[0], s[1], s[2], s[3]);
    xcb_flush(connection_);
}

// A selection has one owner on the server, which makes it a lock between processes. Claiming an
// edge we already own succeeds again; one held by another window is refused, not taken over.
bool X11DesktopHost::ClaimAutoHide(TAppBarEdge edge, bool claim) {
    const xcb_atom_t atom = AutoHideAtom(edge);
    if (atom == kNoAtom) return false;
    const xcb_window_t w = Window();
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom), nullptr));
    const xcb_window_t current = owner ? owner->owner : kNoWindow;
    if (!claim) {
        // Releasing an edge that another bar owns leaves its ownership alone and still returns
        // true.
        if (current == w) xcb_set_selection_owner(connection_, kNoWindow, atom, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        return true;
    }
    if (current != kNoWindow && current != w) return false;
    xcb_set_selection_owner(connection_, w, atom, XCB_CURRENT_TIME);
    // Another bar may have claimed the edge between the read and the set, so the server is asked
    // who owns it now.
    return OwnsAutoHide(edge);
}

bool X11DesktopHost::OwnsAutoHide(TAppBarEdge edge) const {
    const xcb_atom_t atom = AutoHideAtom(edge);
    if (atom == kNoAtom) return false;
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom), nullptr));
    return owner && owner->owner == Window();
}

void X11DesktopHost::SetStacking(BarStacking stacking) {
    // Before the first map the window flags say it; afterwards the window manager is asked.
    if (!WidgetDesktopHost::Window().isVisible() || !ewmh_) {
        WidgetDesktopHost::SetStacking(stacking);
        // Forgotten here, so the first call on the shown window sends its requests even for the
        // same value.
        stacking_.reset();
        return;
    }
    if (stacking_ == stacking) return;
    stacking_ = stacking;
    const auto request = [this](xcb_ewmh_wm_state_action_t action, xcb_atom_t state) {
        xcb_ewmh_request_change_wm_state(ewmh_.get(), 0, Window(), action, state, kNoAtom,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    };
    // Both states are set on each change so that the old one does not linger: Topmost adds ABOVE
    // and removes BELOW, Bottom does the reverse, another value removes both.
    request(stacking == BarStacking::Topmost ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
            ewmh_->_NET_WM_STATE_ABOVE);
    request(stacking == BarStacking::Bottom ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
            ewmh_->_NET_WM_STATE_BELOW);
    xcb_flush(connection_);
}

void X11DesktopHost::SetFloatingFrame(bool floating) {
    QWidget& w = WidgetDesktopHost::Window();
    // A frame that already fits returns here, which spares the bar a needless hide and show.
    if (w.testAttribute(Qt::WA_X11NetWmWindowTypeDock) == !floating) return;
    // The window manager reads the type when the window is mapped: a shown bar is mapped anew.
    const bool shown = w.isVisible();
    if (shown) w.hide();
    w.setAttribute(Qt::WA_X11NetWmWindowTypeDock, !floating);
    w.setAttribute(Qt::WA_X11NetWmWindowTypeUtility, floating);
    strut_.reset();  // a new map: the struts are written again
    stacking_.reset();
    if (shown) w.show();
}

// Our own window does not count as a full-screen program, and a failed reply at either step gives
// false.
bool X11DesktopHost::FullScreenActive() const {
    if (!ewmh_) return false;
    xcb_window_t active = kNoWindow;
    if (!xcb_ewmh_get_active_window_reply(ewmh_.get(), xcb_ewmh_get_active_window(ewmh_.get(), 0),
                                          &active, nullptr) ||
        active == kNoWindow || active == Window())
        return false;
    xcb_ewmh_get_atoms_reply_t states{};
    if (!xcb_ewmh_get_wm_state_reply(ewmh_.get(), xcb_ewmh_get_wm_state(ewmh_.get(), active),
                                     &states, nullptr))
        return false;
    bool full = false;
    for (std::uint32_t i = 0; i < states.atoms_len; ++i)
        if (states.atoms[i] == ewmh_->_NET_WM_STATE_FULLSCREEN) full = true;
    xcb_ewmh_get_atoms_reply_wipe(&states);
    return full;
}

}  // namespace vdl::ui
