// A tripwire day file's bytes, read and counted per bin as the analysis does: no record is
// read past the input, every event lands in at most one bin, and times that are not numbers
// or lie outside the period never reach the bin arithmetic.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "analysis/tripwire/tripevents.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vdl::analysis;
    std::vector<TripEvent> events;
    ParseTripDay(std::span(data, size), events);
    if (events.size() != size / 32) __builtin_trap();
    // The period and the bin size come from the first record's spare bytes, so the fuzzer
    // reaches both narrow and absurd periods.
    double start = 45000, length = 1;
    int minutes = 60;
    if (size >= 24) {
        std::memcpy(&start, data + 8, sizeof start);
        std::memcpy(&length, data + 16, sizeof length);
        minutes = 1 + data[25 % size] % 1440;
    }
    const TripBins bins = BinTripEvents(events, minutes, start, start + length);
    if (bins.bins.size() > static_cast<std::size_t>(kMaxBins)) __builtin_trap();
    long long counted = 0;
    for (const auto& b : bins.bins) {
        if (b.crossings < 0 || b.alive < 0 || b.crossings > bins.highest) __builtin_trap();
        counted += b.crossings + b.alive;
    }
    if (counted > static_cast<long long>(events.size())) __builtin_trap();
    (void)NiceAxis(bins.highest);
    return 0;
}
