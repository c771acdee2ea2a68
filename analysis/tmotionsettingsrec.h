#pragma once
// The motion settings record: cell size, threshold and sensitivity of the cell comparison.
// Stored whole (24 bytes) as the registry value "MOTIONSETTINGS"; each camera keeps the same
// three values in its own settings record.
#include <cstdint>

#include "platform/record.h"

namespace vdl::analysis {

struct tmotionsettingsrec : vdl::platform::Record<24> {
    static constexpr std::int32_t kDefaultCellSize = 2;
    static constexpr std::int32_t kDefaultThreshold = 5;
    static constexpr std::int32_t kDefaultSensitivity = 17;
    // A cell size of 100 means one cell covering the whole picture.
    static constexpr std::int32_t kWholePictureCellSize = 100;
    // The dialog's sliders range over 1..25 for all three values.
    static constexpr std::int32_t kMinValue = 1;
    static constexpr std::int32_t kMaxValue = 25;

    // 2, 5, 17; the 12 reserved bytes are zero.
    static tmotionsettingsrec Defaults();

    // Side of a square cell in pixels of the compared (quarter-size) picture.
    std::int32_t CellSize() const { return I32(0); }
    void SetCellSize(std::int32_t v) { SetI32(0, v); }
    // Motion when the score reaches 4 x threshold.
    std::int32_t Threshold() const { return I32(4); }
    void SetThreshold(std::int32_t v) { SetI32(4, v); }
    // Sets the brightness ratio that makes a cell changed (higher = more sensitive).
    std::int32_t Sensitivity() const { return I32(8); }
    void SetSensitivity(std::int32_t v) { SetI32(8, v); }
    // Bytes 12..23 are reserved: kept as read, written back unchanged.
};
static_assert(sizeof(tmotionsettingsrec) == 24);

}  // namespace vdl::analysis
