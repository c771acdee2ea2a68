/*
 * Makes, checks and stores the bar's state record. Loading runs from the registry through
 * DecodeCambarData, which rejects what is no state at all and repairs single fields in the rest;
 * only a fully decoded record replaces the caller's. The record passed to LoadCambarData also
 * supplies the defaults for bad sizes, so it must hold sound values before the call. Saving writes
 * the bytes unchecked, so the ranges are enforced at the next load.
 */
#include "ui/appbar/cambardata.h"

#include <algorithm>

#include "platform/registry.h"

namespace vdl::ui {

using vdl::platform::RegistryKey;
using vdl::platform::RegistryRoot;

CAMBARDATA CAMBARDATA::Defaults(int screen_width, int screen_height) {
    CAMBARDATA r;
    r.SetI32(0, static_cast<std::int32_t>(kSize));
    r.SetEdge(abeFloat);
    r.SetFlags(kAllAppBarFlags);
    r.SetAutoHide(0);
    r.SetAlwaysOnTop(1);
    r.SetSlideEffect(1);
    r.SetSlideTime(400);
    r.SetHorzSizeInc(1);
    r.SetVertSizeInc(1);
    r.SetVertDockSize(72);
    r.SetHorzDockSize(72);
    r.SetMaxWidth(screen_width);
    r.SetMaxHeight(screen_height);
    // A vertical dock's size is a width and a horizontal one's a height, each at most half the
    // screen: 1024 by 768 gives 512 and 384.
    r.SetMaxVertDockSize(screen_width / 2);
    r.SetMaxHorzDockSize(screen_height / 2);
    r.SetTaskEntry(abtFloatDependent);
    return r;
}

std::optional<CAMBARDATA> DecodeCambarData(std::span<const std::uint8_t> stored,
                                           const CAMBARDATA& defaults,
                                           std::span<const BarRect> screens) {
    if (stored.size() != CAMBARDATA::kSize) return std::nullopt;
    CAMBARDATA r;
    r.Overlay(stored);
    if (r.Edge() > abeFloat) return std::nullopt;
    if (r.TaskEntry() > abtFloatDependent) r.SetTaskEntry(abtFloatDependent);
    r.SetFlags(r.Flags() & kAllAppBarFlags);
    // Every stored size and step is a count of pixels; a negative one came from damage.
    using Get = std::int32_t (CAMBARDATA::*)() const;
    using Set = void (CAMBARDATA::*)(std::int32_t);
    // A new size field needs a row here, or it is decoded without bounds.
    static constexpr std::pair<Get, Set> kSizes[] = {
        {&CAMBARDATA::HorzSizeInc, &CAMBARDATA::SetHorzSizeInc},
        {&CAMBARDATA::VertSizeInc, &CAMBARDATA::SetVertSizeInc},
        {&CAMBARDATA::VertDockSize, &CAMBARDATA::SetVertDockSize},
        {&CAMBARDATA::HorzDockSize, &CAMBARDATA::SetHorzDockSize},
        {&CAMBARDATA::MinWidth, &CAMBARDATA::SetMinWidth},
        {&CAMBARDATA::MinHeight, &CAMBARDATA::SetMinHeight},
        {&CAMBARDATA::MaxWidth, &CAMBARDATA::SetMaxWidth},
        {&CAMBARDATA::MaxHeight, &CAMBARDATA::SetMaxHeight},
        {&CAMBARDATA::MinVertDockSize, &CAMBARDATA::SetMinVertDockSize},
        {&CAMBARDATA::MinHorzDockSize, &CAMBARDATA::SetMinHorzDockSize},
        {&CAMBARDATA::MaxVertDockSize, &CAMBARDATA::SetMaxVertDockSize},
        {&CAMBARDATA::MaxHorzDockSize, &CAMBARDATA::SetMaxHorzDockSize},
    };
    // Zero and 1048576 are both kept. The default is copied without a check of its own.
    for (const auto& [get, set] : kSizes)
        if ((r.*get)() < 0 || (r.*get)() > kMaxBarPixels) (r.*set)((defaults.*get)());
    if (r.SlideTime() < 1 || r.SlideTime() > 2000) {
        r.SetSlideEffect(0);
        r.SetSlideTime(400);
    }
    BarRect f = r.FloatRect();
    const auto bounded = [](int v) { return std::clamp(v, -kMaxBarPixels, kMaxBarPixels); };
    // Bounded before Width() and Height() subtract them: the widest difference is then 2097152,
    // which fits an int.
    f = {bounded(f.left), bounded(f.top), bounded(f.right), bounded(f.bottom)};
    // An inverted rectangle becomes empty: left 500 with right 300 gives right 500.
    if (f.right < f.left) f.right = f.left;
    if (f.bottom < f.top) f.bottom = f.top;
    // An empty screen list counts as on screen, so front() below is never called on it.
    bool on_screen = screens.empty();
    // The corner test catches an empty rectangle at a screen's own top left corner, which
    // Intersects misses.
    for (const BarRect& s : screens)
        if (s.Intersects(f) || s.Contains(f.left, f.top)) on_screen = true;
    if (!on_screen) {
        const BarRect& p = screens.front();
        // A 1500 by 200 bar lost off a 1024 by 768 screen returns as 1024 by 200 at that screen's
        // corner.
        const int w = f.Width() < p.Width() ? f.Width() : p.Width();
        const int h = f.Height() < p.Height() ? f.Height() : p.Height();
        f = BarRect::FromSize(p.left, p.top, w, h);
    }
    r.SetFloatRect(f);
    return r;
}

bool LoadCambarData(CAMBARDATA& record, std::span<const BarRect> screens) {
    try {
        const RegistryKey key(RegistryRoot::User, kAppBarKey, false);
        const auto stored = key.ReadBinary(kAppBarValue, CAMBARDATA::kSize);
        if (!stored) return false;
        const auto decoded = DecodeCambarData(*stored, record, screens);
        if (!decoded) return false;
        record = *decoded;
        return true;
    } catch (...) {
        return false;
    }
}

bool SaveCambarData(const CAMBARDATA& record) {
    try {
        RegistryKey key(RegistryRoot::User, kAppBarKey, true);
        key.WriteBinary(kAppBarValue, record.Bytes());
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace vdl::ui
