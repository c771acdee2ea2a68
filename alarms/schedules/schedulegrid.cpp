/*
 * Holds an editor's schedule cells in memory and converts them to and from the stored record. Grid
 * coordinates count from 1 in both directions, while the array counts from 0 and the record takes
 * days from 1 and slots from 0.
 */
#include "alarms/schedules/schedulegrid.h"

#include <algorithm>

namespace vdl::alarms {

char ScheduleGrid::At(int row, int column) const {
    if (row < 1 || row > kScheduleDays || column < 1 || column > kScheduleSlots) return ' ';
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

void ScheduleGrid::Fill(const GridRect& r, char c) {
    // The corners may come in either order: top 5 and bottom 2 fill rows 2 to 5. A rectangle
    // wholly outside, such as rows 9 to 10, clamps to top 9 and bottom 7, so the loop writes
    // nothing.
    const int top = std::max(1, std::min(r.top, r.bottom));
    const int bottom = std::min(kScheduleDays, std::max(r.top, r.bottom));
    const int left = std::max(1, std::min(r.left, r.right));
    const int right = std::min(kScheduleSlots, std::max(r.left, r.right));
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col)
            cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)] = c;
}

void ScheduleGrid::FromRecord(const tschedulerec& rec) {
    for (int d = 1; d <= kScheduleDays; ++d)
        for (int s = 0; s < kScheduleSlots; ++s)
            cells_[static_cast<std::size_t>(d - 1)][static_cast<std::size_t>(s)] = rec.Cell(d, s);
}

tschedulerec ScheduleGrid::ToRecord(const std::string& title) const {
    tschedulerec rec = tschedulerec::Blank();
    rec.SetTitle(title);
    for (int d = 1; d <= kScheduleDays; ++d)
        for (int s = 0; s < kScheduleSlots; ++s) {
            const char c = cells_[static_cast<std::size_t>(d - 1)][static_cast<std::size_t>(s)];
            // A cell without text is stored as " ".
            rec.SetCell(d, s, c == '\0' ? ' ' : c);
        }
    return rec;
}

std::string GridHeading(int row, int column) {
    static constexpr const char* kDays[] = {"Maanantai", "Tiistai",  "Keskiviikko", "Torstai",
                                            "Perjantai", "Lauantai", "Sunnuntai"};
    if (row == 0 && column == 0) return "Aika t >";
    // Column 15 is slot 14 and gives (15 - 1) / 2 = 7, the hour it starts; even columns start at
    // half past and stay blank.
    if (row == 0 && column >= 1 && column <= kScheduleSlots && column % 2 == 1)
        return std::to_string((column - 1) / 2);
    if (column == 0 && row >= 1 && row <= kScheduleDays) return kDays[row - 1];
    return "";
}

}  // namespace vdl::alarms
