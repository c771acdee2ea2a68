/*
 * Compares the Finnish date, time and decimal texts with tables of expected strings. Each row goes
 * through all the formatters of its table, so a new case needs only a new row. The tables also fix
 * the edge behaviour: padding, fields out of range, rounding, negative zero and values that are
 * not finite.
 */
#include "platform/finnish.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace vdl::platform;

TEST(Finnish, DatesAndTimes) {
    struct Case {
        LocalDateTime t;
        const char *short_date, *long_date, *short_time, *long_time;
    };
    // Together the rows use all twelve month names and all seven weekday names, so keep that when
    // changing them. Day and month are not padded, but hours, minutes and the year are: 9:07 gives
    // "09:07" and year 999 gives "0999". The time is cut, not rounded, so 999 in the last field
    // leaves 23:59:59. Fields left out of a row are zero.
    const Case cases[] = {
        {{2026, 3, 5, 9, 7, 3, 600},
         "5.3.2026",
         "torstai 5. maaliskuuta 2026",
         "09:07",
         "09:07:03"},
        {{2025, 12, 31, 23, 59, 59, 999},
         "31.12.2025",
         "keskiviikko 31. joulukuuta 2025",
         "23:59",
         "23:59:59"},
        {{2026, 1, 4, 0, 0, 0, 0}, "4.1.2026", "sunnuntai 4. tammikuuta 2026", "00:00", "00:00:00"},
        {{2026, 6, 20, 12, 0, 0, 0},
         "20.6.2026",
         "lauantai 20. kesäkuuta 2026",
         "12:00",
         "12:00:00"},
        {{2026, 7, 13}, "13.7.2026", "maanantai 13. heinäkuuta 2026", "00:00", "00:00:00"},
        {{2026, 2, 3}, "3.2.2026", "tiistai 3. helmikuuta 2026", "00:00", "00:00:00"},
        {{2026, 4, 10}, "10.4.2026", "perjantai 10. huhtikuuta 2026", "00:00", "00:00:00"},
        {{2026, 5, 1}, "1.5.2026", "perjantai 1. toukokuuta 2026", "00:00", "00:00:00"},
        {{2026, 8, 1}, "1.8.2026", "lauantai 1. elokuuta 2026", "00:00", "00:00:00"},
        {{2026, 9, 1}, "1.9.2026", "tiistai 1. syyskuuta 2026", "00:00", "00:00:00"},
        {{2026, 10, 1}, "1.10.2026", "torstai 1. lokakuuta 2026", "00:00", "00:00:00"},
        {{2026, 11, 1}, "1.11.2026", "sunnuntai 1. marraskuuta 2026", "00:00", "00:00:00"},
        {{999, 1, 1}, "1.1.0999", "tiistai 1. tammikuuta 0999", "00:00", "00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatShortDate(c.t), c.short_date);
        EXPECT_EQ(FormatLongDate(c.t), c.long_date);
        EXPECT_EQ(FormatShortTime(c.t), c.short_time);
        EXPECT_EQ(FormatLongTime(c.t), c.long_time);
        EXPECT_EQ(FormatDateTime(c.t), std::string(c.short_date) + " " + c.long_time);
    }
}

TEST(Finnish, LongDateOfAFieldOutOfRangeNamesTheRealDay) {
    // Never an index past the name tables: month 13 is the next January.
    EXPECT_EQ(FormatLongDate({2025, 13, 1}), "torstai 1. tammikuuta 2026");
    // Day 0 is the day before the first, and 2026 is no leap year, so this is 28 February.
    EXPECT_EQ(FormatLongDate({2026, 3, 0}), "lauantai 28. helmikuuta 2026");
}

TEST(Finnish, DecimalComma) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // As doubles, 12.35 and 1.005 lie just below the written values, so rounding the binary value
    // would give "12,3" and "1,00". Other rows check carries into a new digit (9.96 gives "10,0"),
    // a value too large for a 64-bit integer (1e20), and a negative number of decimals, which acts
    // as zero.
    const Case cases[] = {
        {12.34, 1, "12,3"},
        {12.35, 1, "12,4"},  // half away from zero, on the digits as written
        {-12.35, 1, "-12,4"},
        {1.005, 2, "1,01"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.5, 0, "1"},
        {0.0, 2, "0,00"},
        {-0.0, 1, "0,0"},
        {-0.04, 1, "0,0"},  // no "-0,0"
        {-0.05, 1, "-0,1"},
        {0.05, 1, "0,1"},
        {0.004, 2, "0,00"},
        {0.00001, 1, "0,0"},
        {9.96, 1, "10,0"},
        {99.5, 0, "100"},
        {999.999, 2, "1000,00"},
        {123.456, 0, "123"},
        {3.0, 3, "3,000"},
        {0.125, 2, "0,13"},
        {1234567.891, 2, "1234567,89"},
        {1e20, 1, "100000000000000000000,0"},
        {12.3, -1, "12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDecimal(c.value, c.decimals), c.text) << c.value << " / " << c.decimals;
    }
    // Values without digits come out as words, with a sign kept for infinity.
    EXPECT_EQ(FormatDecimal(std::numeric_limits<double>::quiet_NaN(), 1), "NAN");
    EXPECT_EQ(FormatDecimal(-std::numeric_limits<double>::infinity(), 1), "-INF");
}

}  // namespace
