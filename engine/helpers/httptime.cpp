/*
 * Reads dates out of saved HTTP reply headers and gives them as station date-times. The file
 * reader splits a bounded amount of content into lines, the line reader picks the two headers of
 * interest, and the date parser cuts each by position and checks every field. A separate function
 * gives the current time as milliseconds.
 */
#include "engine/helpers/httptime.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>

#include "platform/datetime.h"

namespace vdl::engine {

namespace {

// A saved reply header is a few hundred bytes; anything past this is not a header.
constexpr std::size_t kMaxHeaderFileBytes = 64 * 1024;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// Take and Drop clamp to the text's length, so a date that breaks off early yields empty pieces,
// which Number refuses, where a plain substr past the end would throw.
std::string_view Take(std::string_view s, std::size_t n) {
    return s.substr(0, std::min(n, s.size()));
}
std::string_view Drop(std::string_view s, std::size_t n) {
    return s.substr(std::min(n, s.size()));
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A short decimal field; blanks around it are allowed, nothing else.
bool Number(std::string_view s, int& out) {
    s = Trim(s);
    // Four digits at most, so the value stays within 9999 and cannot overflow. On failure out is
    // left as it was.
    if (s.empty() || s.size() > 4) return false;
    int v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// The month of a three-letter name, 0 when it is none. Only whole names count: "anf" or
// "ebm" also occur inside the list of names, but they are no month.
int MonthOf(std::string_view name3) {
    static constexpr std::string_view kMonths = "janfebmaraprmayjunjulaugsepoctnovdec";
    if (name3.size() != 3) return 0;
    const std::string lower = Lower(name3);
    // Steps by whole names: "Nov" matches at offset 30, and 30 / 3 + 1 gives 11.
    for (std::size_t i = 0; i < kMonths.size(); i += 3)
        if (kMonths.substr(i, 3) == lower) return static_cast<int>(i / 3 + 1);
    return 0;
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table unchecked.
int DaysIn(int y, int m) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[static_cast<std::size_t>(m - 1)];
}

// The prefix must be given in lower case; only the line is folded.
bool StartsWithNoCase(std::string_view line, std::string_view prefix) {
    return line.size() >= prefix.size() && Lower(line.substr(0, prefix.size())) == prefix;
}

}  // namespace

HttpDateResult ParseHttpDate(std::string_view text, double& value) {
    // In "Date: Sun, 06 Nov 1994 08:49:37 GMT" the parsing starts after the comma, so header and
    // weekday names play no part. The pieces are "06", "Nov", "1994", "08", "49" and "37"; what
    // follows the seconds is not looked at.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return HttpDateResult::Unchanged;
    std::string_view s = Trim(text.substr(comma + 1));
    const std::string_view day_text = Take(s, 2);
    s = Trim(Drop(s, 2));
    const int month = MonthOf(Take(s, 3));
    if (month == 0) return HttpDateResult::Unchanged;
    s = Trim(Drop(s, 3));
    const std::string_view year_text = Take(s, 4);
    s = Trim(Drop(s, 4));
    const std::string_view hour_text = Take(s, 2);
    // Three characters: the two digits and the separator, whatever it is.
    s = Drop(s, 3);
    const std::string_view minute_text = Take(s, 2);
    s = Drop(s, 3);
    const std::string_view second_text = Take(s, 2);

    vdl::platform::LocalDateTime t;
    t.month = month;
    if (!Number(day_text, t.day) || !Number(year_text, t.year) || !Number(hour_text, t.hour) ||
        !Number(minute_text, t.minute) || !Number(second_text, t.second))
        return HttpDateResult::Invalid;
    // Number accepts digits only, so no field is negative and hours, minutes and seconds need just
    // an upper limit. The year is tested before DaysIn uses it.
    if (t.year < 1 || t.day < 1 || t.day > DaysIn(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return HttpDateResult::Invalid;
    // The only write to value, so after any other result the caller still has its earlier time.
    value = vdl::platform::EncodeDateTime(t);
    return HttpDateResult::Parsed;
}

SavedHeaderTimes ReadSavedHeaders(const std::vector<std::string>& lines) {
    SavedHeaderTimes times;
    for (const std::string& line : lines) {
        HttpDateResult r = HttpDateResult::Unchanged;
        if (StartsWithNoCase(line, "date"))
            r = ParseHttpDate(line, times.header_date);
        else if (StartsWithNoCase(line, "last-modified"))
            r = ParseHttpDate(line, times.header_last_modified);
        // A malformed date ends the reading: times found before it stay, later lines are ignored.
        // A line without a comma or a known month does not stop it.
        if (r == HttpDateResult::Invalid) break;
    }
    // A modification time later than the reply's own date is pulled back to it: 45000.5 and
    // 45001.0 both become 45000.5. Without a positive reply date there is nothing to compare with.
    if (times.header_date > 0 && times.header_date < times.header_last_modified)
        times.header_last_modified = times.header_date;
    return times;
}

SavedHeaderTimes ReadSavedHeadersFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string content(kMaxHeaderFileBytes, '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    // A file shorter than the buffer makes the read fail at its end, yet gcount still tells how
    // many bytes arrived; the unused zeros are dropped.
    content.resize(static_cast<std::size_t>(in.gcount()));

    std::vector<std::string> lines;
    std::size_t start = 0;
    // A last line without a line break is kept, and a final line break adds no empty line.
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return ReadSavedHeaders(lines);
}

std::string MsSince1970Text(const vdl::platform::Clock& clock) {
    // Straight from the wall clock in UTC. Working it out from local time plus the zone's
    // standard offset would be an hour off all summer.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now().time_since_epoch());
    return std::to_string(ms.count());
}

}  // namespace vdl::engine
