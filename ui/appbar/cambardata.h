#pragma once
// CAMBARDATA: the docking bar's stored state, 84 bytes little-endian, kept as the binary value
// "CAMBARDATA" under the user root's "Software\Quillon\Miravell2\QuickBar".
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/record.h"
#include "ui/appbar/appbargeometry.h"

namespace vdl::ui {

inline constexpr const char* kAppBarKey = "Software\\Quillon\\Miravell2\\QuickBar";
inline constexpr const char* kAppBarValue = "CAMBARDATA";

struct CAMBARDATA : vdl::platform::Record<84> {
    // The values a bar is made with, for a screen of the given size.
    static CAMBARDATA Defaults(int screen_width, int screen_height);

    std::int32_t Size() const { return I32(0); }
    std::uint8_t Edge() const { return U8(4); }
    void SetEdge(std::uint8_t v) { SetU8(4, v); }
    std::uint8_t Flags() const { return U8(5); }
    void SetFlags(std::uint8_t v) { SetU8(5, v); }
    std::uint8_t AutoHide() const { return U8(6); }
    void SetAutoHide(std::uint8_t v) { SetU8(6, v); }
    std::uint8_t AlwaysOnTop() const { return U8(7); }
    void SetAlwaysOnTop(std::uint8_t v) { SetU8(7, v); }
    std::uint8_t SlideEffect() const { return U8(8); }
    void SetSlideEffect(std::uint8_t v) { SetU8(8, v); }
    std::int32_t SlideTime() const { return I32(12); }
    void SetSlideTime(std::int32_t v) { SetI32(12, v); }
    std::int32_t HorzSizeInc() const { return I32(16); }
    void SetHorzSizeInc(std::int32_t v) { SetI32(16, v); }
    std::int32_t VertSizeInc() const { return I32(20); }
    void SetVertSizeInc(std::int32_t v) { SetI32(20, v); }
    std::int32_t VertDockSize() const { return I32(24); }
    void SetVertDockSize(std::int32_t v) { SetI32(24, v); }
    std::int32_t HorzDockSize() const { return I32(28); }
    void SetHorzDockSize(std::int32_t v) { SetI32(28, v); }
    BarRect FloatRect() const { return {I32(32), I32(36), I32(40), I32(44)}; }
    void SetFloatRect(const BarRect& r) {
        SetI32(32, r.left);
        SetI32(36, r.top);
        SetI32(40, r.right);
        SetI32(44, r.bottom);
    }
    std::int32_t MinWidth() const { return I32(48); }
    void SetMinWidth(std::int32_t v) { SetI32(48, v); }
    std::int32_t MinHeight() const { return I32(52); }
    void SetMinHeight(std::int32_t v) { SetI32(52, v); }
    std::int32_t MaxWidth() const { return I32(56); }
    void SetMaxWidth(std::int32_t v) { SetI32(56, v); }
    std::int32_t MaxHeight() const { return I32(60); }
    void SetMaxHeight(std::int32_t v) { SetI32(60, v); }
    std::int32_t MinVertDockSize() const { return I32(64); }
    void SetMinVertDockSize(std::int32_t v) { SetI32(64, v); }
    std::int32_t MinHorzDockSize() const { return I32(68); }
    void SetMinHorzDockSize(std::int32_t v) { SetI32(68, v); }
    std::int32_t MaxVertDockSize() const { return I32(72); }
    void SetMaxVertDockSize(std::int32_t v) { SetI32(72, v); }
    std::int32_t MaxHorzDockSize() const { return I32(76); }
    void SetMaxHorzDockSize(std::int32_t v) { SetI32(76, v); }
    std::uint8_t TaskEntry() const { return U8(80); }
    void SetTaskEntry(std::uint8_t v) { SetU8(80, v); }
};

// The largest size, step or float-rectangle side (either sign) a decoded record holds: far
// beyond any desktop, and small enough that widths and sums of them never overflow an int.
inline constexpr int kMaxBarPixels = 1 << 20;

// A stored record made safe to use: nullopt when it is no state at all (wrong size, an edge
// above 5); otherwise the task entry is capped at 2, the flags masked to 31, negative sizes
// and steps and those above kMaxBarPixels take the defaults' values, a slide time outside
// 1..2000 ms turns the slide off with a 400 ms tick, the float rectangle's sides are held
// within kMaxBarPixels, and a float rectangle on none of the screens moves onto the first one.
std::optional<CAMBARDATA> DecodeCambarData(std::span<const std::uint8_t> stored,
                                           const CAMBARDATA& defaults,
                                           std::span<const BarRect> screens);

// The registry side: false when the key or the value is missing or of another size (the
// record is then left as it was) or when writing fails. Never throws.
bool LoadCambarData(CAMBARDATA& record, std::span<const BarRect> screens);
bool SaveCambarData(const CAMBARDATA& record);

}  // namespace vdl::ui
