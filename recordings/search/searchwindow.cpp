/*
 * Maps between date-times, end points and columns of the search line. Date-times are days as
 * doubles; comparisons and column choices first turn them into whole milliseconds. An end point
 * gives a window, the window selects the files of a listing, and frame times are then counted into
 * its columns. Divisions round down or to the nearest even, also below zero, so moments before the
 * window or before day 0 behave like the others.
 */
#include "recordings/search/searchwindow.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "recordings/format/stamps.h"

namespace vdl::rec {

namespace {

constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::int64_t kHourMs = 60 * kMinuteMs;
constexpr std::int64_t kDayMs = 24 * kHourMs;

// Indexed by SearchScale, so the order must follow the enum. In each row columns times column_ms
// is the window's length: 600 * 6'000 ms is one hour. No row may have more than kMaxSearchColumns
// columns.
const ScaleRow kRows[] = {
    {1.0 / 24, 60, 5, 6'000, 600, 15 * kMinuteMs},
    {1.0, 24, 5, 180'000, 480, 6 * kHourMs},
    {7.0, 7, 8, 1'200'000, 504, kDayMs},
};

std::int64_t Milliseconds(double datetime) {
    return std::llround(datetime * static_cast<double>(kDayMs));
}

// Plain division truncates towards zero; this rounds down: -1 / 24 gives -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// a / b rounded to the nearest whole number, halves to even (b > 0).
std::int64_t RoundDiv(std::int64_t a, std::int64_t b) {
    // With b = 6'000, 9'000 lies halfway and goes from odd 1 up to 2, while 15'000 stays at even
    // 2.
    const std::int64_t q = FloorDiv(a, b);
    const std::int64_t twice_rest = 2 * (a - q * b);
    if (twice_rest > b || (twice_rest == b && (q % 2 != 0))) return q + 1;
    return q;
}

std::int64_t ScaleHours(SearchScale scale) {
    switch (scale) {
        case SearchScale::Hour: return 1;
        case SearchScale::Day: return 24;
        case SearchScale::Week: return 24 * 7;
    }
    return 1;
}

}  // namespace

const ScaleRow& ScaleRowOf(SearchScale scale) {
    return kRows[static_cast<int>(scale)];
}

SearchWindow MakeSearchWindow(SearchScale scale, EndPoint point) {
    SearchWindow window;
    window.scale = scale;
    const std::int64_t end_hours = scale == SearchScale::Week
                                       ? (std::int64_t{point.date} + 1) * 24
                                       : std::int64_t{point.date} * 24 + point.hour;
    window.end = static_cast<double>(end_hours) / 24.0;
    window.start = static_cast<double>(end_hours - ScaleHours(scale)) / 24.0;
    return window;
}

// Date and hour are joined into one hour count so that the step carries over midnight: date 10,
// hour 0, one hour back is 239 hours, which gives date 9, hour 23.
EndPoint StepEndPoint(SearchScale scale, EndPoint point, int direction) {
    const std::int64_t hours =
        std::int64_t{point.date} * 24 + point.hour + direction * ScaleHours(scale);
    return {static_cast<std::int32_t>(FloorDiv(hours, 24)),
            static_cast<std::int32_t>(hours - FloorDiv(hours, 24) * 24)};
}

EndPoint EndPointOf(double datetime) {
    const std::int64_t hours = FloorDiv(Milliseconds(datetime), kHourMs);
    return {static_cast<std::int32_t>(FloorDiv(hours, 24)),
            static_cast<std::int32_t>(hours - FloorDiv(hours, 24) * 24)};
}

std::int64_t ColumnOf(const SearchWindow& window, double time) {
    return RoundDiv(Milliseconds(time) - Milliseconds(window.start), window.Row().column_ms);
}

std::vector<SearchCandidate> SearchCandidates(const SearchWindow& window,
                                              const std::vector<std::string>& listing) {
    std::vector<SearchCandidate> kept;
    const std::int64_t start = Milliseconds(window.start);
    const std::int64_t end = Milliseconds(window.end);
    for (const auto& path : listing) {
        const double s = HourFileStartTime(std::filesystem::path(path).filename().string());
        if (s == 0) continue;
        const std::int64_t from = Milliseconds(s);
        const std::int64_t to = from + kHourMs;
        // Touching is not enough: for a window from 10:00, a file covering 9:00 to 10:00 is left
        // out.
        if ((from >= start && from < end) || (to > start && to <= end))
            kept.push_back({path, s});
    }
    return kept;
}

ColumnRange MarkColumns(const SearchWindow& window, double start) {
    const std::int64_t c0 = ColumnOf(window, start);
    // An hour covers 600, 20 or 3 columns, depending on the scale. On the day scale a file
    // starting 30 minutes before the window has c0 = -10 and is marked from 0 to 10.
    const std::int64_t n = RoundDiv(kHourMs, window.Row().column_ms);
    ColumnRange range{std::max<std::int64_t>(c0, 0),
                      std::min<std::int64_t>(c0 + n, window.Columns())};
    if (range.first > range.last) return {};
    return range;
}

bool CountFrame(SearchWindow& window, double time) {
    const std::int64_t c = ColumnOf(window, time);
    // Rounding shifts the limits by half a column: on the hour scale a frame 59 min 57 s after the
    // start gives 599.5, rounds to 600 and is not counted.
    if (c < 0 || c >= window.Columns()) return false;
    ++window.counts[static_cast<std::size_t>(c)];
    return true;
}

std::int32_t FrameBarHeight(std::int32_t count) {
    if (count <= 0) return 0;
    if (count < 5) return 5;
    return count > 40 ? 40 : count;
}

std::optional<double> ClickedTime(const SearchWindow& window, int x, int width) {
    const int columns = window.Columns();
    const int offset = x - LineOrigin(width, columns);
    if (offset <= 0 || offset > columns) return std::nullopt;
    return window.start + window.Row().MinutesPerColumn() * offset / 1440.0;
}

}  // namespace vdl::rec
