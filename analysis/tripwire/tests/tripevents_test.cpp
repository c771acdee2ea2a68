// Loading a period's day files and counting their events per bin.
#include "analysis/tripwire/tripevents.h"

#include <cmath>
#include <fstream>
#include <limits>

#include <gtest/gtest.h>

#include "analysis/tripwire/ttripcounter.h"
#include "platform/datetime.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using namespace vdl::analysis;
using vdl::platform::EncodeDateTime;

double At(int d, int h, int m, int s = 0) { return EncodeDateTime({2025, 3, d, h, m, s}); }

// The bin range and count per bin size, and the "too many" limit.
TEST(BinTripEvents, RangesAndCounts) {
    const std::vector<TripEvent> one = {{At(7, 11, 0), kTripCrossing}};
    struct Row {
        int minutes;
        double start, end;
        std::size_t bins;
        double first_start;
        bool too_many;
    };
    const Row rows[] = {
        {30, At(7, 10, 15), At(7, 12, 40), 6, At(7, 10, 0), false},
        {1440, At(7, 10, 15), At(7, 12, 40), 1, At(7, 0, 0), false},
        {360, At(7, 10, 15), At(8, 1, 0), 8, At(7, 0, 0), false},
        {60, At(7, 10, 0), At(7, 10, 0, 1), 1, At(7, 10, 0), false},
        {1, At(1, 0, 0), At(21, 0, 0), 0, 0, true},  // about 28,800 bins
        {5, At(1, 0, 0), At(21, 0, 0), 5772, At(1, 0, 0), false},
        // Just before 1899-12-30, where the time of day counts the other way: the start rounds
        // up to midnight, the end stays on the day before, and the period comes out reversed.
        {1, -1.9999999999999998, -1.9999981524806527, 0, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.minutes);
        const TripBins b = BinTripEvents(one, r.minutes, r.start, r.end);
        EXPECT_EQ(b.too_many, r.too_many);
        ASSERT_EQ(b.bins.size(), r.bins);
        if (r.bins == 0) continue;
        EXPECT_NEAR(b.bins[0].start, r.first_start, 1e-9);
        EXPECT_EQ(b.bins[0].minutes, r.minutes);
        EXPECT_NEAR(b.bins[1 % r.bins].start - b.bins[0].start,
                    r.bins > 1 ? r.minutes / 1440.0 : 0, 1e-9);
    }
    EXPECT_EQ(std::string(kTooManyBins), "Sorry this creates too many X values");
}

// Each event in its bin; the end of the last bin, times that are not numbers and kinds other
// than the two are left out; the highest count is the crossings'.
TEST(BinTripEvents, EventsLandInTheirBins) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<TripEvent> events = {
        {At(7, 10, 0), kTripCrossing},      {At(7, 10, 29, 59), kTripCrossing},
        {At(7, 10, 30), kTripCrossing},     {At(7, 10, 45), kTripAlive},
        {At(7, 12, 59, 59), kTripCrossing}, {At(7, 13, 0), kTripCrossing},  // the end
        {At(7, 9, 59, 59), kTripCrossing},  {nan, kTripCrossing},
        {inf, kTripCrossing},               {-inf, kTripAlive},
        {At(7, 11, 0), 7},
    };
    const TripBins b = BinTripEvents(events, 30, At(7, 10, 15), At(7, 12, 40));
    ASSERT_EQ(b.bins.size(), 6u);
    const int crossings[] = {2, 1, 0, 0, 0, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b.bins[static_cast<std::size_t>(i)].crossings, crossings[i]) << i;
    EXPECT_EQ(b.bins[1].alive, 1);
    EXPECT_EQ(b.highest, 2);
    // No events, or a period that is not one: no bins.
    EXPECT_TRUE(BinTripEvents({}, 30, At(7, 10, 0), At(7, 11, 0)).bins.empty());
    EXPECT_TRUE(BinTripEvents(events, 30, nan, At(7, 11, 0)).bins.empty());
}

TEST(NiceAxis, Table) {
    const std::pair<int, int> rows[] = {{0, 10}, {5, 10}, {9, 10}, {10, 20}, {37, 40},
                                        {40, 50}, {99, 100}, {123, 200}, {1200, 2000}};
    for (const auto& [a, nice] : rows) EXPECT_EQ(NiceAxis(a), nice) << a;
    // The axis step of an empty chart: nice(nice(0) div 25) = 10.
    EXPECT_EQ(NiceAxis(NiceAxis(0) / 25), 10);
}

class LoadTripEventsTest : public vdl::testing::TempHome {
  protected:
    void WriteDay(int d, const std::vector<TripEvent>& events, std::size_t extra = 0) {
        std::ofstream f(ttripcounter::TripCounterFileName(Temp(), {2025, 3, d}),
                        std::ios::binary);
        for (const auto& e : events) {
            const auto rec = ttripeventrec::Make(e.time, e.kind);
            f.write(reinterpret_cast<const char*>(rec.bytes.data()), 32);
        }
        f.write("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", static_cast<std::streamsize>(extra));
    }
};

// All days of the period and the day after, in day order; missing days skipped, a part record
// ignored; start equal to end loads nothing.
TEST_F(LoadTripEventsTest, ReadsThePeriodsDaysAndTheNext) {
    WriteDay(6, {{At(6, 12, 0), kTripCrossing}});
    WriteDay(7, {{At(7, 8, 0), kTripCrossing}, {At(7, 8, 1), kTripAlive}}, 20);
    WriteDay(9, {{At(9, 0, 0, 30), kTripCrossing}});
    WriteDay(10, {{At(10, 0, 0, 30), kTripCrossing}});
    const auto events = LoadTripEvents(Temp(), At(7, 6, 0), At(8, 23, 0));
    const std::vector<TripEvent> expected = {{At(7, 8, 0), kTripCrossing},
                                             {At(7, 8, 1), kTripAlive},
                                             {At(9, 0, 0, 30), kTripCrossing}};
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(LoadTripEvents(Temp(), At(7, 6, 0), At(7, 6, 0)).empty());
    EXPECT_TRUE(LoadTripEvents(Temp(), At(7, 6, 0), At(6, 6, 0)).empty());
}

}  // namespace
