#pragma once
// The docking bar's vocabulary: its edges, the allowed-edge flags, the task-entry choice and a
// rectangle in screen pixels kept as its four sides (right and bottom exclusive).
#include <cstdint>

namespace vdl::ui {

enum TAppBarEdge : std::uint8_t {
    abeLeft = 0,
    abeTop = 1,
    abeRight = 2,
    abeBottom = 3,
    abeUnknown = 4,
    abeFloat = 5,
};

// Bit n of the flags byte allows edge n; bit 4 allows floating.
enum TAppBarFlag : std::uint8_t {
    abfAllowLeft = 0,
    abfAllowTop = 1,
    abfAllowRight = 2,
    abfAllowBottom = 3,
    abfAllowFloat = 4,
};
inline constexpr std::uint8_t kAllAppBarFlags = 31;
constexpr bool HasFlag(std::uint8_t flags, TAppBarFlag f) { return (flags >> f) & 1u; }

enum TAppBarTaskEntry : std::uint8_t { abtShow = 0, abtHide = 1, abtFloatDependent = 2 };

struct BarRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool Intersects(const BarRect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    static BarRect FromSize(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
    friend bool operator==(const BarRect&, const BarRect&) = default;
};

}  // namespace vdl::ui
