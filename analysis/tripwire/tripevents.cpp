/*
 * Turns a camera's daily tripwire files into counts per time bin for a chart. The loader walks the
 * days of a period and parses each file it finds into one flat list of events. It returns whole
 * days, so the binning step, given the same period, drops what falls outside its edges. The
 * functions share no state, and the axis helper works on a plain number.
 */
#include "analysis/tripwire/tripevents.h"

#include <cmath>
#include <cstring>

#include "analysis/tripwire/ttripcounter.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/files.h"

namespace vdl::analysis {

using vdl::platform::DecodeDateTime;
using vdl::platform::EncodeDateTime;
using vdl::platform::LocalDateTime;

// Appends to out without clearing it, which lets the loader gather many days in one vector.
void ParseTripDay(std::span<const std::uint8_t> bytes, std::vector<TripEvent>& out) {
    std::size_t records = bytes.size() / 32;
    if (records > kMaxDayRecords) records = kMaxDayRecords;
    for (std::size_t i = 0; i < records; ++i) {
        TripEvent e;
        std::memcpy(&e.time, bytes.data() + 32 * i, sizeof e.time);
        e.kind = bytes[32 * i + 24];
        out.push_back(e);
    }
}

namespace {

// Both bounds are exclusive, and NaN and infinities fail too, so only values in this range reach
// the date decoding.
bool Usable(double t) { return std::isfinite(t) && t > -693594.0 && t < 2958466.0; }

// Clears the decoded fields instead of flooring the number, because floor(-1.25) is -2, a day
// before the right midnight of -1.
LocalDateTime Midnight(double t) {
    LocalDateTime d = DecodeDateTime(t);
    d.hour = d.minute = d.second = d.millisecond = 0;
    return d;
}

}  // namespace

std::vector<TripEvent> LoadTripEvents(const std::filesystem::path& folder, double start,
                                      double end) {
    std::vector<TripEvent> events;
    if (!(start < end) || !Usable(start) || !Usable(end)) return events;
    const double first = EncodeDateTime(Midnight(start));
    const double last = EncodeDateTime(Midnight(end)) + 1;  // the day after the end
    // A period of years is refused by the binning anyway; keep the reading bounded too.
    if (last - first > 40000) return events;
    std::vector<std::filesystem::path> files;
    std::uintmax_t total = 0;
    // The half day of slack keeps the last day in the loop despite rounding. A period from 10.3 to
    // 10.8 reads days 10 and 11.
    for (double day = first; day <= last + 0.5; day += 1) {
        const auto file = ttripcounter::TripCounterFileName(folder, DecodeDateTime(day));
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        if (ec) continue;
        files.push_back(file);
        // Uses the same cap as ParseTripDay, so an oversized file cannot inflate the reservation.
        total += std::min<std::uintmax_t>(size, kMaxDayRecords * 32);
    }
    events.reserve(static_cast<std::size_t>(total / 32));
    for (const auto& file : files) {
        const auto bytes = vdl::platform::ReadWholeFile(file);
        if (!bytes) throw vdl::platform::VdlError("Tiedoston luku epäonnistui: " + file.string());
        ParseTripDay(*bytes, events);
    }
    return events;
}

TripBins BinTripEvents(std::span<const TripEvent> events, int m, double start, double end) {
    TripBins result;
    if (events.empty() || m <= 0 || !Usable(start) || !Usable(end) || !(start < end))
        return result;
    double from, to;
    if (m > 60) {
        from = EncodeDateTime(Midnight(start));
        to = EncodeDateTime(Midnight(end)) + 1;
    } else {
        LocalDateTime s = DecodeDateTime(start);
        s.minute = s.second = s.millisecond = 0;
        LocalDateTime e = DecodeDateTime(end);
        e.minute = e.second = e.millisecond = 0;
        from = EncodeDateTime(s);
        to = EncodeDateTime(e) + 1.0 / 24;
    }
    const double span_minutes = (to - from) * 1440.0;
    // Rounds to whole bins when m does not divide the span. One hour with m = 25 gives 2.4, so 2
    // bins, and events from minute 50 on get index 2 and are skipped below.
    const long long n = std::llround(span_minutes / m);
    // Before 1899-12-30 a date-time's time of day counts the other way (-1.25 is 06:00 of
    // 1899-12-29, -1.75 is 18:00), so a period there can come out empty or reversed: no bins.
    if (n < 1) return result;
    if (n > kMaxBins) {
        result.too_many = true;
        return result;
    }
    result.bins.resize(static_cast<std::size_t>(n));
    for (long long i = 0; i < n; ++i) {
        auto& b = result.bins[static_cast<std::size_t>(i)];
        b.minutes = m;
        // Computed from the index rather than summed, so rounding errors do not build up.
        b.start = from + static_cast<double>(m) * static_cast<double>(i) / 1440.0;
    }
    for (const TripEvent& e : events) {
        if (!std::isfinite(e.time) || e.time < from || e.time >= to) continue;
        // A little slack (60 microseconds): a time stored as a date-time double can lie a hair
        // below the minute it was taken at.
        const double minute = std::trunc((e.time - from) * 1440.0 + 1e-6);
        const long long k = static_cast<long long>(minute) / m;
        if (k < 0 || k >= n) continue;
        auto& b = result.bins[static_cast<std::size_t>(k)];
        if (e.kind == kTripCrossing)
            ++b.crossings;
        else if (e.kind == kTripAlive)
            ++b.alive;
    }
    // Alive entries do not raise the peak.
    for (const auto& b : result.bins) result.highest = std::max(result.highest, b.crossings);
    return result;
}

// Scales a to its leading digit, adds one and scales back: 250 becomes 2.5, then 3, then 300,
// while 99 gives 100. Dividing at least once makes 10 the smallest result for zero.
int NiceAxis(int a) {
    double q = a;
    int k = 0;
    do {
        q /= 10;
        ++k;
    } while (q >= 10);
    int result = static_cast<int>(std::trunc(q + 1));
    for (int i = 0; i < k; ++i) result *= 10;
    return result;
}

}  // namespace vdl::analysis
