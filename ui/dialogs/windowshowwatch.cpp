/*
 * Decides whether the window manager keeps one X11 window off the screen. A native event filter
 * marks which of three properties were newly written on the window since construction; the query
 * then asks the server for the present values, but only of the marked properties. Marking and
 * query share the atoms interned in the constructor and the written flags. The public class just
 * forwards to this X11 part; where it was not created, the query answers false and Sync returns at
 * once.
 */
#include "ui/dialogs/windowshowwatch.h"

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>

#include "ui/x11/xcbkit.h"

namespace vdl::ui {

namespace {

using x11::kNoAtom;
using x11::XcbReply;

// ICCCM's WM_STATE value of a window shown as an icon only.
constexpr std::uint32_t kIconicState = 3;
// _NET_WM_DESKTOP of a window on every desktop.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

// The 32-bit values of a window's property; empty when it has none.
std::vector<std::uint32_t> Values(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom) {
    // The length counts 32-bit units, so at most 64 values are fetched.
    XcbReply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom, XCB_ATOM_ANY, 0, 64), nullptr));
    // A property that does not exist comes back with format 0, so one test covers it together with
    // a failed request and with 8- or 16-bit data, which must not be read as 32-bit values.
    if (!r || r->format != 32) return {};
    // The length is in bytes: a property of two values reports 8, which makes room for 2 elements.
    std::vector<std::uint32_t> v(static_cast<std::size_t>(xcb_get_property_value_length(r.get())) /
                                 4);
    std::memcpy(v.data(), xcb_get_property_value(r.get()), v.size() * 4);
    return v;
}

// For properties where only the first value counts; nullopt keeps "not set" apart from a real 0,
// which is a valid desktop number.
std::optional<std::uint32_t> Value(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom) {
    const auto v = Values(c, window, atom);
    if (v.empty()) return std::nullopt;
    return v.front();
}

}  // namespace

class WindowShowWatch::X11 final : public QAbstractNativeEventFilter {
  public:
    X11(xcb_connection_t* c, xcb_window_t window) : c_(c), window_(window) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        root_ = screen ? screen->root : 0;
        // The order must match the enum below, whose values index atoms_.
        static const char* const kNames[] = {"WM_STATE", "_NET_WM_STATE", "_NET_WM_DESKTOP",
                                             "_NET_WM_STATE_HIDDEN", "_NET_CURRENT_DESKTOP"};
        std::array<xcb_intern_atom_cookie_t, 5> cookies{};
        // All five requests go out before the first reply is awaited, so the names cost about one
        // round trip instead of five.
        for (std::size_t i = 0; i < cookies.size(); ++i)
            cookies[i] = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(kNames[i])),
                                         kNames[i]);
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            XcbReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c_, cookies[i], nullptr));
            atoms_[i] = r ? r->atom : kNoAtom;
        }
        qGuiApp->installNativeEventFilter(this);
    }
    // Qt keeps the bare pointer, so the filter has to be taken out before the object goes.
    ~X11() override { qGuiApp->removeNativeEventFilter(this); }
    X11(const X11&) = delete;
    X11& operator=(const X11&) = delete;

    // Qt has the window's property changes sent to it already (it follows WM_STATE itself).
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        const auto* notify = x11::AsPropertyNotify(type, message);
        // A deletion is the manager letting go of the window after an earlier showing.
        if (!notify || notify->window != window_ || notify->state != XCB_PROPERTY_NEW_VALUE)
            return false;
        for (std::size_t i = 0; i < kWindowAtoms; ++i) {
            // A name that could not be interned is kNoAtom and must not count as a match. The flag
            // stays set for the life of the watch; the value is read later.
            if (notify->atom == atoms_[i] && notify->atom != kNoAtom) written_[i] = true;
        }
        // False lets Qt go on handling the event, which it needs for its own view of the window.
        return false;
    }

    // Waits for the server on each marked property, and any one sign is enough for true. An
    // unmarked property is skipped, because its value may stem from an earlier showing.
    bool KeptOffScreen() const {
        if (written_[kWmState]) {
            const auto state = Value(c_, window_, atoms_[kWmState]);
            if (state && *state == kIconicState) return true;
        }
        if (written_[kNetWmState]) {
            for (const std::uint32_t atom : Values(c_, window_, atoms_[kNetWmState]))
                if (atom == atoms_[kHidden]) return true;
        }
        if (written_[kDesktop]) {
            const auto desktop = Value(c_, window_, atoms_[kDesktop]);
            const auto current = Value(c_, root_, atoms_[kCurrentDesktop]);
            // With the window on desktop 2 and desktop 0 current, the answer is true; 0xFFFFFFFF
            // is visible everywhere and does not count. If either value cannot be read, the
            // desktop gives no verdict.
            if (desktop && current && *desktop != kAllDesktops && *desktop != *current) return true;
        }
        return false;
    }

    // The focus itself is not used. The server handles a connection's requests in order, so the
    // reply to this one shows that all earlier ones have been processed.
    void Sync() const {
        XcbReply<xcb_get_input_focus_reply_t> r(
            xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }

  private:
    // Indices into atoms_; the first kWindowAtoms are what the manager writes on the window.
    enum : std::size_t { kWmState, kNetWmState, kDesktop, kHidden, kCurrentDesktop };
    static constexpr std::size_t kWindowAtoms = 3;

    xcb_connection_t* c_;
    xcb_window_t window_;
    xcb_window_t root_ = 0;
    std::array<xcb_atom_t, 5> atoms_{};
    // Which of the window's properties were written since the watch began.
    std::array<bool, kWindowAtoms> written_{};
};

WindowShowWatch::WindowShowWatch(QWindow& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    // winId() creates the native window if there is none yet, so the watch can start before the
    // window is shown.
    x11_ = std::make_unique<X11>(x11->connection(), static_cast<xcb_window_t>(window.winId()));
}

// Defined here because the unique_ptr can only delete X11 where the class is complete.
WindowShowWatch::~WindowShowWatch() = default;

bool WindowShowWatch::KeptOffScreen() const {
    return x11_ && x11_->KeptOffScreen();
}

void WindowShowWatch::Sync() const {
    if (x11_) x11_->Sync();
}

}  // namespace vdl::ui
