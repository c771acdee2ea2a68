#include "ui/appbar/x11desktophost.h"

#include <cstdlib>
#include <string>

#include <QGuiApplication>

// The X protocol's "none" for atoms and windows, as plain numbers.
constexpr xcb_atom_t kNoAtom = 0;
constexpr xcb_window_t kNoWindow = 0;

namespace vdl::ui {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t Intern(xcb_connection_t* c, const std::string& name) {
    XcbReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return r ? r->atom : kNoAtom;
}

}  // namespace

std::unique_ptr<X11DesktopHost> X11DesktopHost::Create(QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return nullptr;
    return std::unique_ptr<X11DesktopHost>(new X11DesktopHost(window, x11->connection()));
}

X11DesktopHost::X11DesktopHost(QWidget& window, xcb_connection_t* connection)
    : WidgetDesktopHost(window), connection_(connection), ewmh_(new xcb_ewmh_connection_t{}) {
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection_, ewmh_.get());
    if (!xcb_ewmh_init_atoms_replies(ewmh_.get(), cookies, nullptr)) ewmh_.reset();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen ? screen->root : 0;
    static const char* const kEdges[] = {"LEFT", "TOP", "RIGHT", "BOTTOM"};
    for (int e = 0; e < 4; ++e)
        auto_hide_atoms_[e] = Intern(connection_, std::string("_VDL_APPBAR_AUTOHIDE_") + kEdges[e]);
}

X11DesktopHost::~X11DesktopHost() {
    if (ewmh_) xcb_ewmh_connection_wipe(ewmh_.get());
}

xcb_window_t X11DesktopHost::Window() const {
    return static_cast<xcb_window_t>(WidgetDesktopHost::Window().winId());
}

xcb_atom_t X11DesktopHost::AutoHideAtom(TAppBarEdge edge) const {
    return edge <= abeBottom ? auto_hide_atoms_[edge] : kNoAtom;
}

BarRect X11DesktopHost::WorkArea() const {
    if (!ewmh_) return WidgetDesktopHost::WorkArea();
    xcb_ewmh_get_workarea_reply_t area{};
    if (!xcb_ewmh_get_workarea_reply(ewmh_.get(), xcb_ewmh_get_workarea(ewmh_.get(), 0), &area,
                                     nullptr))
        return WidgetDesktopHost::WorkArea();
    BarRect r = Screen();
    if (area.workarea_len > 0) {
        // The first desktop's area; every desktop has the same bars.
        const xcb_ewmh_geometry_t& g = area.workarea[0];
        r = BarRect::FromSize(static_cast<int>(g.x), static_cast<int>(g.y),
                              static_cast<int>(g.width), static_cast<int>(g.height));
    }
    xcb_ewmh_get_workarea_reply_wipe(&area);
    return r;
}

void X11DesktopHost::QueryPos(TAppBarEdge, BarRect& rect) const {
    // The work area already lacks our own strut: add it back, the rest belongs to others.
    BarRect free = WorkArea();
    switch (reserved_edge_) {
        case abeLeft: free.left -= reserved_; break;
        case abeTop: free.top -= reserved_; break;
        case abeRight: free.right += reserved_; break;
        case abeBottom: free.bottom += reserved_; break;
        default: break;
    }
    if (rect.left < free.left) rect.left = free.left;
    if (rect.top < free.top) rect.top = free.top;
    if (rect.right > free.right) rect.right = free.right;
    if (rect.bottom > free.bottom) rect.bottom = free.bottom;
}

void X11DesktopHost::SetPos(TAppBarEdge edge, BarRect& rect) {
    // left, right, top, bottom, then the first and last pixel of each along its side.
    std::array<std::uint32_t, 12> s{};
    const BarRect screen = Screen();
    const auto u = [](int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : v); };
    reserved_edge_ = edge <= abeBottom ? edge : abeFloat;
    reserved_ = 0;
    if (edge <= abeBottom) {
        const bool side = edge == abeLeft || edge == abeRight;
        // The strut's order of sides differs from the edge numbers.
        const int slot = edge == abeLeft ? 0 : edge == abeRight ? 1 : edge == abeTop ? 2 : 3;
        const int reach = edge == abeLeft     ? rect.right
                          : edge == abeRight  ? screen.right - rect.left
                          : edge == abeTop    ? rect.bottom
                                              : screen.bottom - rect.top;
        s[static_cast<std::size_t>(slot)] = u(reach);
        s[static_cast<std::size_t>(4 + 2 * slot)] = u(side ? rect.top : rect.left);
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
    xcb_ewmh_set_wm_strut(ewmh_.get(), w, s[0], s[1], s[2], s[3]);
    xcb_flush(connection_);
}

bool X11DesktopHost::ClaimAutoHide(TAppBarEdge edge, bool claim) {
    const xcb_atom_t atom = AutoHideAtom(edge);
    if (atom == kNoAtom) return false;
    const xcb_window_t w = Window();
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom), nullptr));
    const xcb_window_t current = owner ? owner->owner : kNoWindow;
    if (!claim) {
        if (current == w) xcb_set_selection_owner(connection_, kNoWindow, atom, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        return true;
    }
    if (current != kNoWindow && current != w) return false;
    xcb_set_selection_owner(connection_, w, atom, XCB_CURRENT_TIME);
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
        stacking_.reset();
        return;
    }
    if (stacking_ == stacking) return;
    stacking_ = stacking;
    const auto request = [this](xcb_ewmh_wm_state_action_t action, xcb_atom_t state) {
        xcb_ewmh_request_change_wm_state(ewmh_.get(), 0, Window(), action, state, kNoAtom,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    };
    request(stacking == BarStacking::Topmost ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
            ewmh_->_NET_WM_STATE_ABOVE);
    request(stacking == BarStacking::Bottom ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE,
            ewmh_->_NET_WM_STATE_BELOW);
    xcb_flush(connection_);
}

void X11DesktopHost::SetFloatingFrame(bool floating) {
    QWidget& w = WidgetDesktopHost::Window();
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
