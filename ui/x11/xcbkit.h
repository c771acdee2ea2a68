#pragma once
// What the station's X11 code shares: xcb's replies, freed with free(); the protocol's "none"
// atom; and the property changes Qt hands to a native event filter.
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include <QByteArray>

namespace vdl::ui::x11 {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// The X protocol's "none" for atoms, as a plain number.
inline constexpr xcb_atom_t kNoAtom = 0;

// The property change a native event filter was handed; null for every other event.
inline const xcb_property_notify_event_t* AsPropertyNotify(const QByteArray& type, void* message) {
    if (type != "xcb_generic_event_t") return nullptr;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return nullptr;
    return reinterpret_cast<const xcb_property_notify_event_t*>(event);
}

}  // namespace vdl::ui::x11
