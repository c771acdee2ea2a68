/*
 * Turns the crossing events of several cameras into a table of counts and writes it as a
 * fixed-width report, as CSV or as chart labels. Rebin fills the bins and the axis values and the
 * output methods only read them, so it has to run first. Row times come from the first series and
 * the others are read at the same index, which works because one call bins them all with the same
 * period and size. Widths and cuts are counted in UTF-8 characters, so Finnish letters do not
 * shift the columns.
 */
#include "alarms/tripanalysis/tripreport.h"

#include <algorithm>
#include <cstdio>

#include "platform/datetime.h"
#include "platform/finnish.h"

namespace vdl::alarms {

namespace {

using vdl::platform::DecodeDateTime;

// Counts the bytes that do not continue a character (continuation bytes are 10xxxxxx), so "ä", two
// bytes long, counts once.
std::size_t Characters(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// The first n characters of a UTF-8 text.
std::string CutCharacters(const std::string& utf8, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            // Cutting where the next character begins keeps a multi-byte character whole.
            if (count == n) return utf8.substr(0, i);
            ++count;
        }
    }
    return utf8;
}

std::string PadWith(std::string text, std::size_t n, char fill) {
    const std::size_t have = Characters(text);
    // The test also keeps n - have from wrapping round, as both are unsigned.
    if (have < n) text.append(n - have, fill);
    return text;
}

std::string Date(double t) { return vdl::platform::FormatShortDate(DecodeDateTime(t)); }
std::string Time(double t) { return vdl::platform::FormatLongTime(DecodeDateTime(t)); }

}  // namespace

std::string PadRight(std::string text, std::size_t n) { return PadWith(std::move(text), n, ' '); }

TripAnalysis::TripAnalysis(std::vector<TripSeries> series, double start, double end)
    : series_(std::move(series)), start_(start), end_(end) {}

bool TripAnalysis::Rebin(int minutes) {
    minutes_ = minutes;
    int highest = 0;
    bool ok = true;
    for (auto& s : series_) {
        s.bins = vdl::analysis::BinTripEvents(s.events, minutes, start_, end_);
        // There is no early exit: each series is binned again even after one had too many bins, so
        // none keeps counts of the previous size.
        ok = ok && !s.bins.too_many;
        highest = std::max(highest, s.bins.highest);
    }
    axis_max_ = vdl::analysis::NiceAxis(highest);
    // Integer division: an axis of 10 passes 0 here, for which NiceAxis still returns 10.
    axis_step_ = vdl::analysis::NiceAxis(axis_max_ / 25);
    return ok;
}

std::vector<std::string> TripAnalysis::ReportLines() const {
    const std::string rule(53, '=');
    std::vector<std::string> lines = {
        " Ansalanka",
        rule,
        "Alku :" + Date(start_) + "  " + Time(start_),
        "Loppu :" + Date(end_) + "  " + Time(end_),
        "Aikaväli :" + std::to_string(minutes_) + "minuuttia",
        "Kameroiden lukum.:" + std::to_string(series_.size()),
        rule,
    };
    if (!series_.empty()) {
        const auto& first = series_[0].bins.bins;
        for (std::size_t i = 0; i < first.size(); ++i) {
            // "7.3.2025" is padded to 11 places and "10:00:00" takes it to 19; padding to 26 lines
            // up the first camera column.
            std::string line = PadRight(PadRight(Date(first[i].start), 11) + Time(first[i].start), 26);
            for (const auto& s : series_) {
                // A series with fewer bins than the first counts as 0 instead of being read past
                // its end.
                const int count = i < s.bins.bins.size() ? s.bins.bins[i].crossings : 0;
                line += PadRight(PadWith(CutCharacters(s.camera, 127), 21, '.') +
                                     std::to_string(count),
                                 29);
            }
            lines.push_back(line);
        }
    }
    lines.push_back(rule);
    lines.push_back("Raportin loppu");
    lines.push_back(rule);
    return lines;
}

std::string TripAnalysis::Csv() const {
    std::string out = "Date,Time";
    for (const auto& s : series_) {
        std::string name = CutCharacters(s.camera, 127);
        // A quote inside the name is doubled, so the field stays one field.
        std::string quoted;
        // Going byte by byte is enough, since no byte of a multi-byte UTF-8 character equals a
        // quote.
        for (char c : name) {
            quoted += c;
            if (c == '"') quoted += '"';
        }
        out += ",\"" + quoted + "\"";
    }
    out += "\n";
    if (series_.empty()) return out;
    const auto& first = series_[0].bins.bins;
    for (std::size_t i = 0; i < first.size(); ++i) {
        out += Date(first[i].start) + "," + Time(first[i].start);
        for (const auto& s : series_)
            out += "," + std::to_string(i < s.bins.bins.size() ? s.bins.bins[i].crossings : 0);
        out += "\n";
    }
    return out;
}

std::string TripAnalysis::PointLabel(std::size_t i) const {
    if (series_.empty() || i >= series_[0].bins.bins.size()) return {};
    const auto t = DecodeDateTime(series_[0].bins.bins[i].start);
    static const char* const kMonths[] = {"tammi", "helmi", "maalis", "huhti", "touko", "kesä",
                                          "heinä", "elo",   "syys",   "loka",  "marras", "joulu"};
    char text[32];
    // In bins shorter than a day, a point at midnight shows the date, which marks the change of
    // day on the axis.
    if (minutes_ != 1440 && (t.hour != 0 || t.minute != 0)) {
        std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
    } else {
        // Adding 11 modulo 12 turns month 3 into index 2, "maalis", and month 12 into index 11.
        std::snprintf(text, sizeof text, "%02d-%s", t.day, kMonths[(t.month + 11) % 12]);
    }
    return text;
}

}  // namespace vdl::alarms
