#pragma once
// DISPWINS: the display windows open at the last close, 8 entries of 792 bytes, entry i for
// window slot i + 1; an empty slot is all zero.
//
//   +0 text[255] name   +256 used byte   +260 121 x int32 cells   +744 state byte
//   +748 rows  +752 columns  +756 top  +760 left  +764 width  +768 height  +772 monitor
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/multicam/cellmatrix.h"
#include "engine/settings/tregconfig.h"
#include "platform/record.h"

namespace vdl::engine {

inline constexpr int kDisplayWindowSlots = 8;
inline constexpr std::size_t kDispWinEntrySize = 792;
static_assert(kDispWinEntrySize * kDisplayWindowSlots == kDispWinsSize);

class tdispwinrec : public vdl::platform::Record<kDispWinEntrySize> {
  public:
    std::string Name() const { return Text(0, 255); }
    void SetName(std::string_view v) { SetText(0, 255, v); }
    bool Used() const { return Flag(256); }
    void SetUsed(bool v) { SetFlag(256, v); }
    CellMatrix Cells() const;
    void SetCells(const CellMatrix& cells);
    std::uint8_t State() const { return U8(744); }
    void SetState(std::uint8_t v) { SetU8(744, v); }
    std::int32_t Rows() const { return I32(748); }
    void SetRows(std::int32_t v) { SetI32(748, v); }
    std::int32_t Cols() const { return I32(752); }
    void SetCols(std::int32_t v) { SetI32(752, v); }
    std::int32_t Top() const { return I32(756); }
    void SetTop(std::int32_t v) { SetI32(756, v); }
    std::int32_t Left() const { return I32(760); }
    void SetLeft(std::int32_t v) { SetI32(760, v); }
    std::int32_t Width() const { return I32(764); }
    void SetWidth(std::int32_t v) { SetI32(764, v); }
    std::int32_t Height() const { return I32(768); }
    void SetHeight(std::int32_t v) { SetI32(768, v); }
    std::int32_t Monitor() const { return I32(772); }
    void SetMonitor(std::int32_t v) { SetI32(772, v); }

    static tdispwinrec FromImage(const DispWinsImage& image, int slot_index);
    void IntoImage(DispWinsImage& image, int slot_index) const;

  private:
    static constexpr std::size_t kCellsOffset = 260;
};

// Window states as stored.
inline constexpr int kWindowNormal = 0;
inline constexpr int kWindowMinimised = 1;
inline constexpr int kWindowMaximised = 2;

// One display window as the station uses it. Geometry is the frame's position and the client
// area's size, read and applied the same way, so a window restored and saved again does not
// move or grow.
struct DisplayWindowLayout {
    std::string name;
    int rows = 2;
    int cols = 2;
    CellMatrix cells{};
    int state = kWindowNormal;
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    int monitor = 0;
    friend bool operator==(const DisplayWindowLayout&, const DisplayWindowLayout&) = default;
};

using DisplayWindowSlots = std::array<std::optional<DisplayWindowLayout>, kDisplayWindowSlots>;

// The used entries; rows and columns are clamped to 1..10, an unknown state is taken as normal.
// Cells are kept as stored: a number that names no camera shows an empty cell.
DisplayWindowSlots DecodeDisplayWindows(const DispWinsImage& image);
// A zeroed record with an entry for each open window.
DispWinsImage EncodeDisplayWindows(const DisplayWindowSlots& slots);

}  // namespace vdl::engine
