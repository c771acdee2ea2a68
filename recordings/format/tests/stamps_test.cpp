/*
 * Checks the stamp functions against fixed texts and against date-times built with Stamp, in both
 * directions. The tables concentrate on limits: the last accepted value, the first refused one,
 * and text that a loose number parser would let through.
 */
#include "recordings/format/stamps.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "recordings/format/tests/recfixtures.h"

namespace {

using namespace vdl::rec;
using vdl::rec::testkit::Stamp;

TEST(Stamps, TwoDigitsPadsAndRefusesOutOfRange) {
    EXPECT_EQ(TwoDigits(0), "00");
    EXPECT_EQ(TwoDigits(7), "07");
    EXPECT_EQ(TwoDigits(99), "99");
    // The nearest values outside 0..99 on either side.
    for (int bad : {100, -1}) {
        try {
            TwoDigits(bad);
            ADD_FAILURE() << bad;
        } catch (const vdl::platform::VdlError& e) {
            EXPECT_STREQ(e.what(), "Twostring out of range");
        }
    }
}

TEST(Stamps, HourAndFrameStampsOfADateTime) {
    // With rounding, .999 would turn 09:41:07 into 09:41:08, and the last case below would move
    // into the next year.
    const double t = Stamp(2012, 3, 5, 9, 41, 7, 999);
    EXPECT_EQ(HourFileStamp(t), "2012030509");
    EXPECT_EQ(TimestampText(t), "20120305094107");  // milliseconds never round up a second
    EXPECT_EQ(TimestampText(Stamp(2024, 12, 31, 23, 59, 59, 999)), "20241231235959");
    EXPECT_EQ(HourFileStamp(Stamp(2024, 1, 1, 0, 0, 0)), "2024010100");
}

TEST(Stamps, ParseTimestampTable) {
    struct Case {
        const char* text;
        double want;
    };
    // Twelve digits are enough, since missing seconds count as 0, but ten are not. Seconds of 60
    // are digits and out of range, so they give 0 for the whole stamp, unlike "xx". A sign or a
    // leading space is refused even where the rest would read as a number.
    const Case cases[] = {
        {"20120305094107", Stamp(2012, 3, 5, 9, 41, 7)},
        {"20120305094107--myboundary", Stamp(2012, 3, 5, 9, 41, 7)},  // only 14 count
        {"201203050941xx", Stamp(2012, 3, 5, 9, 41, 0)},  // unreadable seconds count as 0
        {"201203050941", Stamp(2012, 3, 5, 9, 41, 0)},
        {"20240229120000", Stamp(2024, 2, 29, 12, 0, 0)},
        {"20230229120000", 0},  // no such day
        {"20121305094107", 0},
        {"20120305244107", 0},
        {"20120305096007", 0},
        {"20120305094160", 0},
        {"2012030509", 0},
        {"2O120305094107", 0},
        {"+0120305094107", 0},
        {" 2012030509410", 0},
        {"00000305094107", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseTimestamp(c.text), c.want) << c.text;
}

TEST(Stamps, TextAndParseRoundTrip) {
    // A second is not an exact fraction of a day, so a stored value may lie just below it;
    // dropping milliseconds carelessly would then print the second before. The last text lies
    // beyond the 32-bit time limit in UTC.
    for (const char* s : {"19991231235959", "20000101000000", "20380119031408"}) {
        EXPECT_EQ(TimestampText(ParseTimestamp(s)), s);
    }
}

TEST(Stamps, SameTimestampComparesTheFourteenCharacters) {
    EXPECT_TRUE(SameTimestamp("20120305094107", "20120305094107--myboundary"));
    EXPECT_FALSE(SameTimestamp("20120305094107", "20120305094108"));
    // Thirteen characters never match, even though they are the beginning of the other text.
    EXPECT_FALSE(SameTimestamp("2012030509410", "20120305094107"));
}

TEST(Stamps, HourFileStartTimeTable) {
    EXPECT_DOUBLE_EQ(HourFileStartTime("2012030509.mjpg"), Stamp(2012, 3, 5, 9, 0, 0));
    EXPECT_DOUBLE_EQ(HourFileStartTime("/rec/cam1/2012030523.fmpg.bmp"),
                     Stamp(2012, 3, 5, 23, 0, 0));
    // Hour 24 does not exist, so ten digits alone do not make a valid name.
    EXPECT_DOUBLE_EQ(HourFileStartTime("2012030524.mjpg"), 0);
    EXPECT_DOUBLE_EQ(HourFileStartTime("lastpic.jpg"), 0);
    EXPECT_DOUBLE_EQ(HourFileStartTime("201203"), 0);
}

}  // namespace
