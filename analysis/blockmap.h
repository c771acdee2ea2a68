#pragma once
// The block map: which cells changed in the last mapped comparison, for the motion highlight.
// 321 columns x 241 rows of one byte per cell, stored column after column (the cell in column
// c and row r is byte c x 241 + r), so a quarter-size picture of 320 x 240 fits at cell size 1.
// Cells of a larger grid have no byte here: they count in the score but are not mapped.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vdl::analysis {

class BlockMap {
  public:
    static constexpr std::int64_t kColumns = 321;
    static constexpr std::int64_t kRows = 241;
    static constexpr std::size_t kSize = static_cast<std::size_t>(kColumns * kRows);  // 77,361

    void Clear() { bytes_.fill(0); }

    static constexpr bool Contains(std::int64_t column, std::int64_t row) {
        return column >= 0 && column < kColumns && row >= 0 && row < kRows;
    }
    // Outside the map: nothing is written (a row index past 240 must not spill into the next
    // column, nor a column past 320 past the end).
    void Set(std::int64_t column, std::int64_t row) {
        if (Contains(column, row)) bytes_[static_cast<std::size_t>(column * kRows + row)] = 1;
    }
    bool At(std::int64_t column, std::int64_t row) const {
        return Contains(column, row) && bytes_[static_cast<std::size_t>(column * kRows + row)];
    }

    const std::array<std::uint8_t, kSize>& Bytes() const { return bytes_; }

    friend bool operator==(const BlockMap&, const BlockMap&) = default;

  private:
    std::array<std::uint8_t, kSize> bytes_{};
};

}  // namespace vdl::analysis
