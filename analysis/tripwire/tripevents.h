#pragma once
// Reading the tripwire counter files of a period and counting their events per time bin.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "analysis/tripwire/ttripeventrec.h"

namespace vdl::analysis {

inline constexpr const char* kTooManyBins = "Sorry this creates too many X values";
inline constexpr int kMaxBins = 25000;
// A day file holds at most 1,200 records a minute; more is not a counter file.
inline constexpr std::size_t kMaxDayRecords = 1440u * 1200u;

struct TripEvent {
    double time = 0;  // date-time
    std::uint8_t kind = 0;
    friend bool operator==(const TripEvent&, const TripEvent&) = default;
};

// The events of one day file's bytes: each whole 32-byte record (up to kMaxDayRecords) gives
// one event; a trailing part is ignored.
void ParseTripDay(std::span<const std::uint8_t> bytes, std::vector<TripEvent>& out);

// Every day file from the day of start to the day after the day of end (records flushed after
// midnight lie in the next day's file), missing files skipped. Empty when start is not earlier
// than end. A file that exists but cannot be read raises VdlError.
std::vector<TripEvent> LoadTripEvents(const std::filesystem::path& folder, double start,
                                      double end);

struct TripBin {
    int minutes = 0;
    double start = 0;
    int alive = 0;
    int crossings = 0;
};

struct TripBins {
    std::vector<TripBin> bins;
    int highest = 0;
    bool too_many = false;  // more than kMaxBins: no bin was made
};

// Counts the events per bin of m minutes. Above 60 minutes the bins run from the midnight
// before start to the midnight after end, else from the start of start's hour to the end of
// end's hour. Events outside those, and times that are not numbers, are left out.
TripBins BinTripEvents(std::span<const TripEvent> events, int minutes, double start, double end);

// The value axis maximum above a: 10, 20 ... 90, 100, 200 ... (nice(0) = 10, nice(40) = 50).
int NiceAxis(int a);

}  // namespace vdl::analysis
