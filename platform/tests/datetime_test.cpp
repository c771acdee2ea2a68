#include "platform/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace vdl::platform {
// So gtest prints the fields of a mismatch.
static std::ostream& operator<<(std::ostream& os, const LocalDateTime& t) {
    return os << t.year << '-' << t.month << '-' << t.day << ' ' << t.hour << ':' << t.minute << ':'
              << t.second << '.' << t.millisecond;
}
[[maybe_unused]] static void PrintTo(const LocalDateTime& t, std::ostream* os) {
    *os << t;
}
}  // namespace vdl::platform

namespace {

using namespace vdl::platform;
using std::chrono::system_clock;

TEST(DateTime, EncodeAndDecodeTable) {
    struct Case {
        LocalDateTime t;
        double days;
    };
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
        {{1899, 12, 31, 0, 0, 0, 0}, 1.0},
        {{1899, 12, 30, 6, 0, 0, 0}, 0.25},
        // Before the zero day the fraction still counts the time of day forward.
        {{1899, 12, 29, 6, 0, 0, 0}, -1.25},
        {{1899, 12, 29, 0, 0, 0, 0}, -1.0},
        {{1900, 3, 1, 0, 0, 0, 0}, 61.0},  // 1900 was no leap year
        {{2000, 2, 29, 18, 0, 0, 0}, 36585.75},
        {{1600, 2, 29, 12, 0, 0, 0}, -109512.5},
        {{2026, 3, 5, 12, 0, 0, 0}, 46086.5},
        {{1, 1, 1, 0, 0, 0, 0}, -693593.0},
        {{9999, 12, 31, 0, 0, 0, 0}, 2958465.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDateTime(c.t), c.days) << c.t;
        EXPECT_EQ(DecodeDateTime(c.days), c.t) << c.days;
    }
}

TEST(DateTime, EveryMillisecondSurvivesTheRoundTrip) {
    // Stepping by a prime number of milliseconds reaches every part of the second, on days
    // after and before the zero day and at both ends of the range.
    for (const LocalDateTime day :
         {LocalDateTime{2026, 3, 5}, LocalDateTime{1899, 12, 29}, LocalDateTime{1, 1, 1},
          LocalDateTime{9999, 12, 31}, LocalDateTime{1899, 12, 30}}) {
        for (int ms = 0; ms < 86'400'000; ms += 9973) {
            LocalDateTime t = day;
            t.hour = ms / 3'600'000;
            t.minute = ms / 60'000 % 60;
            t.second = ms / 1000 % 60;
            t.millisecond = ms % 1000;
            ASSERT_EQ(DecodeDateTime(EncodeDateTime(t)), t);
        }
        LocalDateTime last = day;
        last.hour = 23, last.minute = 59, last.second = 59, last.millisecond = 999;
        ASSERT_EQ(DecodeDateTime(EncodeDateTime(last)), last);
    }
}

TEST(DateTime, DecodeRoundsToTheMillisecondAndCarriesIntoTheNextDay) {
    const double ms = 1.0 / 86'400'000;
    struct Case {
        double days;
        LocalDateTime want;
    };
    const Case cases[] = {
        {46086.0 + 0.4 * ms, {2026, 3, 5, 0, 0, 0, 0}},
        {46086.0 + 0.6 * ms, {2026, 3, 5, 0, 0, 0, 1}},
        {46087.0 - 0.4 * ms, {2026, 3, 6, 0, 0, 0, 0}},  // 23:59:59.9996 is midnight
        {46087.0 - 0.6 * ms, {2026, 3, 5, 23, 59, 59, 999}},
        // -0.25 and 0.25 name the same moment; the sign only says which side of day 0.
        {-0.25, {1899, 12, 30, 6, 0, 0, 0}},
        // Day -1 (1899-12-29) at 23:59:59.9996 rolls to the next calendar day, 1899-12-30,
        // not two days back.
        {-1.0 - (1.0 - 0.4 * ms), {1899, 12, 30, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeDateTime(c.days), c.want) << c.days;
}

TEST(DateTime, DecodeKeepsDamagedValuesInsideTheCalendar) {
    const LocalDateTime zero{};
    const LocalDateTime first{1, 1, 1, 0, 0, 0, 0};
    const LocalDateTime last{9999, 12, 31, 23, 59, 59, 999};
    EXPECT_EQ(DecodeDateTime(std::numeric_limits<double>::quiet_NaN()), zero);
    EXPECT_EQ(DecodeDateTime(std::numeric_limits<double>::infinity()), zero);
    EXPECT_EQ(DecodeDateTime(1e300), last);
    EXPECT_EQ(DecodeDateTime(-1e300), first);
    EXPECT_EQ(DecodeDateTime(2958466.0), last);
    EXPECT_EQ(DecodeDateTime(2958466.0 - 0.2 / 86'400'000), last);
}

TEST(DateTime, EncodeCarriesFieldsOutsideTheirRange) {
    struct Case {
        LocalDateTime in, same_as;
    };
    const Case cases[] = {
        {{2025, 13, 1}, {2026, 1, 1}},
        {{2026, 3, 0}, {2026, 2, 28}},
        {{2024, 3, 0}, {2024, 2, 29}},
        {{2026, 0, 15}, {2025, 12, 15}},
        {{2026, 3, 5, 24, 0, 0, 0}, {2026, 3, 6}},
        {{2026, 3, 5, 0, 0, 0, -1}, {2026, 3, 4, 23, 59, 59, 999}},
        {{2026, 3, 5, 0, 90, 0, 0}, {2026, 3, 5, 1, 30, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeDateTime(EncodeDateTime(c.in)), c.same_as) << c.in;
        EXPECT_EQ(DayOfWeek(c.in), DayOfWeek(c.same_as)) << c.in;
    }
}

TEST(DateTime, DayOfWeekCountsFromSunday) {
    struct Case {
        LocalDateTime t;
        int day;
    };
    const Case cases[] = {
        {{2026, 3, 1}, 1},   {{2026, 3, 5}, 5},
        {{2026, 3, 7}, 7},   {{1899, 12, 30}, 7},
        {{1899, 12, 29}, 6}, {{1, 1, 1}, 2},
        {{2000, 1, 1}, 7},   {{1970, 1, 1}, 5},
        {{9999, 12, 31}, 6}, {{2026, 3, 5, 23, 59, 59, 999}, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(DayOfWeek(c.t), c.day) << c.t;
}

// Sets TZ for one test and puts the previous value back afterwards.
class LocalTime : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* v = std::getenv("TZ")) saved_ = v;
        Zone("Europe/Helsinki");
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    static void Zone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    static system_clock::time_point Utc(int y, unsigned m, unsigned d, int h, int mi, int s,
                                        int ms = 0) {
        using namespace std::chrono;
        return sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(mi) + seconds(s) +
               milliseconds(ms);
    }

  private:
    std::optional<std::string> saved_;
};

TEST_F(LocalTime, HelsinkiAcrossTheSummerTimeChanges) {
    struct Case {
        system_clock::time_point utc;
        LocalDateTime local;
    };
    const Case cases[] = {
        {Utc(2026, 1, 15, 10, 0, 0, 250), {2026, 1, 15, 12, 0, 0, 250}},
        {Utc(2026, 7, 15, 10, 0, 0), {2026, 7, 15, 13, 0, 0, 0}},
        // Spring: at 03:00 the clock jumps to 04:00.
        {Utc(2026, 3, 29, 0, 59, 59, 999), {2026, 3, 29, 2, 59, 59, 999}},
        {Utc(2026, 3, 29, 1, 0, 0), {2026, 3, 29, 4, 0, 0, 0}},
        // Autumn: at 04:00 the clock goes back to 03:00; this is the first 03:30.
        {Utc(2026, 10, 25, 0, 30, 0), {2026, 10, 25, 3, 30, 0, 0}},
        {Utc(2026, 10, 25, 2, 30, 0), {2026, 10, 25, 4, 30, 0, 0}},
        {Utc(2026, 10, 24, 23, 30, 0), {2026, 10, 25, 2, 30, 0, 0}},
        // Before 1970: negative seconds still give a positive millisecond.
        {Utc(1969, 12, 31, 23, 59, 59, 500), {1970, 1, 1, 1, 59, 59, 500}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToLocal(c.utc), c.local);
        EXPECT_EQ(FromLocal(c.local), c.utc) << c.local;
    }
}

TEST_F(LocalTime, RepeatedAndMissingHoursResolveTheSameWayEveryTime) {
    // The second 03:30 of the autumn night also shows as 03:30 ...
    EXPECT_EQ(ToLocal(Utc(2026, 10, 25, 1, 30, 0)), (LocalDateTime{2026, 10, 25, 3, 30, 0, 0}));
    // ... and 03:30 always means the first one (still summer time), whatever the zone
    // lookups before it happened to see.
    const LocalDateTime repeated{2026, 10, 25, 3, 30, 0, 0};
    for (const LocalDateTime before : {LocalDateTime{2026, 1, 1}, LocalDateTime{2026, 7, 1},
                                       LocalDateTime{2026, 10, 25, 4, 30}}) {
        (void)FromLocal(before);
        EXPECT_EQ(FromLocal(repeated), Utc(2026, 10, 25, 0, 30, 0)) << before;
    }
    // 03:30 of the spring night never showed on the clock: it is read with winter time,
    // which is the instant the clock shows as 04:30.
    EXPECT_EQ(FromLocal({2026, 3, 29, 3, 30, 0, 0}), Utc(2026, 3, 29, 1, 30, 0));
}

TEST_F(LocalTime, StoredValueIsLocalDaysSince1899) {
    Zone("UTC");
    EXPECT_EQ(ToDateTime(system_clock::time_point{}), 25569.0);
    Zone("Europe/Helsinki");
    EXPECT_EQ(ToDateTime(Utc(2026, 3, 5, 10, 0, 0)), 46086.5);
    EXPECT_EQ(FromDateTime(46086.5), Utc(2026, 3, 5, 10, 0, 0));
}

}  // namespace
