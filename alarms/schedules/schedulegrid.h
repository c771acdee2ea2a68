#pragma once
// The cells an editor draws: 7 days x 48 half-hours, each one character. Rows and columns are
// the editors' grid coordinates: row 1..7 the days (Monday first), column 1..48 the slots;
// row 0 and column 0 hold the headings and are never cells.
#include <array>
#include <string>

#include "alarms/schedules/tschedulerec.h"

namespace vdl::alarms {

struct GridRect {
    int left = 1, top = 1, right = 1, bottom = 1;
};

class ScheduleGrid {
  public:
    ScheduleGrid() { Clear(); }
    void Clear() {
        for (auto& day : cells_) day.fill(' ');
    }
    char At(int row, int column) const;
    // Writes c into every cell of the rectangle; the heading row and column are left alone.
    void Fill(const GridRect& r, char c);
    void FromRecord(const tschedulerec& rec);
    // The record of the title (cut to 255 characters) and the cells.
    tschedulerec ToRecord(const std::string& title) const;

  private:
    std::array<std::array<char, kScheduleSlots>, kScheduleDays> cells_{};
};

// The grid's headings: "Aika t >" and the hours 0..23 in columns 1, 3, .., 47 of row 0, the
// days "Maanantai".."Sunnuntai" in rows 1..7 of column 0; "" elsewhere.
std::string GridHeading(int row, int column);

}  // namespace vdl::alarms
