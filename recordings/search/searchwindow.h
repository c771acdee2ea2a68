#pragma once
// The arithmetic of the time-line search: the three scales, the window of one search, which
// hour files of a listing fall into it, and which column of the line a moment belongs to.
//
// Columns come from whole milliseconds, so a moment exactly halfway between two columns
// rounds the same way every time (halves to the even column) whatever the floating error of
// the stored date-times.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vdl::rec {

enum class SearchScale { Hour, Day, Week };

// One row of the scale table: the window's length, the axis' ticks and labels, and the
// column width in minutes.
struct ScaleRow {
    double length_days;
    std::int32_t ticks;
    std::int32_t labels;
    std::int64_t column_ms;  // minutes per column as milliseconds
    std::int32_t columns;
    std::int64_t label_step_ms;
    double MinutesPerColumn() const { return static_cast<double>(column_ms) / 60000.0; }
};
const ScaleRow& ScaleRowOf(SearchScale scale);

inline constexpr std::size_t kMaxSearchColumns = 600;

// The window of one search and its frame counts, one counter per column.
struct SearchWindow {
    SearchScale scale = SearchScale::Week;
    double start = 0;
    double end = 0;
    std::array<std::int32_t, kMaxSearchColumns> counts{};

    const ScaleRow& Row() const { return ScaleRowOf(scale); }
    std::int32_t Columns() const { return Row().columns; }
};

// The end point as the dialog holds it: a date (whole days) and an hour of it.
struct EndPoint {
    std::int32_t date = 0;
    std::int32_t hour = 0;
};

// The window ending at the end point: hour and day scales end at its hour, the week at the
// midnight after its day.
SearchWindow MakeSearchWindow(SearchScale scale, EndPoint point);

// The end point moved one window length back (-1) or on (+1).
EndPoint StepEndPoint(SearchScale scale, EndPoint point, int direction);

// The end point of a clicked moment: its date and hour.
EndPoint EndPointOf(double datetime);

// Round((t - start) * 1440 / minutes per column), halves to even.
std::int64_t ColumnOf(const SearchWindow& window, double time);

// A listing entry that falls into the window: its full path and the start of its hour.
struct SearchCandidate {
    std::string path;
    double start = 0;
};
// The entries whose hour starts in the window or ends in it, in listing order. Names that
// are not hour files (and folders) never qualify.
std::vector<SearchCandidate> SearchCandidates(const SearchWindow& window,
                                              const std::vector<std::string>& listing);

// The columns the recording mark of a file starting at `start` covers, clipped to the line
// (0..columns inclusive); none when nothing of it is on the line.
struct ColumnRange {
    std::int64_t first = 0;
    std::int64_t last = -1;
};
ColumnRange MarkColumns(const SearchWindow& window, double start);

// Counts a frame time: true when it fell into a column of the window.
bool CountFrame(SearchWindow& window, double time);

// The height of a frame bar for a count: none for 0, at least 5, at most 40.
std::int32_t FrameBarHeight(std::int32_t count);

// The moment of a click at x in a picture `width` wide; none left of the line's origin or
// past its end.
std::optional<double> ClickedTime(const SearchWindow& window, int x, int width);

// The line's origin: the line is centred in a picture `width` wide.
inline int LineOrigin(int width, std::int32_t columns) { return (width - columns) / 2; }

}  // namespace vdl::rec
