#include "engine/helpers/httptime.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "testing/fakeclock.h"
#include "testing/temphome.h"

namespace {

using vdl::engine::HttpDateResult;
using vdl::engine::ParseHttpDate;
using vdl::engine::ReadSavedHeaders;
using vdl::engine::ReadSavedHeadersFile;
using vdl::platform::EncodeDateTime;

double At(int y, int mo, int d, int h, int mi, int s) {
    return EncodeDateTime({y, mo, d, h, mi, s, 0});
}

TEST(ParseHttpDate, ReadsTheDateOfAHeaderLine) {
    struct Case {
        std::string text;
        double want;
    };
    const std::vector<Case> cases = {
        {"Date: Tue, 15 Nov 1994 08:12:31 GMT", At(1994, 11, 15, 8, 12, 31)},
        {"Tue, 15 Nov 1994 08:12:31 GMT", At(1994, 11, 15, 8, 12, 31)},
        {"Last-Modified: Sun, 29 FEB 2004 23:59:59 GMT", At(2004, 2, 29, 23, 59, 59)},
        {"Date:Mon,   01   jan   2024   00:00:00", At(2024, 1, 1, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(ParseHttpDate(c.text, v), HttpDateResult::Parsed) << c.text;
        EXPECT_DOUBLE_EQ(v, c.want) << c.text;
    }
}

TEST(ParseHttpDate, LeavesTheValueWhenTheTextIsNoDate) {
    struct Case {
        std::string text;
        HttpDateResult want;
    };
    const std::vector<Case> cases = {
        {"Date: 15 Nov 1994 08:12:31 GMT", HttpDateResult::Unchanged},  // no comma
        {"Date: Tue, 15 Xyz 1994 08:12:31 GMT", HttpDateResult::Unchanged},
        // Three letters found inside the month list but not on a month's place.
        {"Date: Tue, 15 Anf 1994 08:12:31 GMT", HttpDateResult::Unchanged},
        {"Date: Tue, 15 Ebm 1994 08:12:31 GMT", HttpDateResult::Unchanged},
        {"Date: Tue,", HttpDateResult::Unchanged},
        {"Date: Tue, xx Nov 1994 08:12:31 GMT", HttpDateResult::Invalid},
        {"Date: Tue, 15 Nov 19x4 08:12:31 GMT", HttpDateResult::Invalid},
        {"Date: Tue, 15 Nov 1994", HttpDateResult::Invalid},
        {"Date: Tue, 31 Feb 1994 08:12:31 GMT", HttpDateResult::Invalid},
        {"Date: Tue, 29 Feb 1900 08:12:31 GMT", HttpDateResult::Invalid},
        {"Date: Tue, 15 Nov 1994 24:00:00 GMT", HttpDateResult::Invalid},
        {"Date: Tue, 15 Nov 1994 08:60:00 GMT", HttpDateResult::Invalid},
        {"Date: Tue, 00 Nov 1994 08:12:31 GMT", HttpDateResult::Invalid},
    };
    for (const auto& c : cases) {
        double v = 42.5;
        EXPECT_EQ(ParseHttpDate(c.text, v), c.want) << c.text;
        EXPECT_EQ(v, 42.5) << c.text;
    }
}

TEST(ReadSavedHeaders, TakesBothTimesAndNeverAModificationAfterTheDate) {
    const auto later = ReadSavedHeaders({"HTTP/1.0 200 OK", "Date: Tue, 15 Nov 1994 08:12:31 GMT",
                                         "last-modified: Tue, 15 Nov 1994 09:00:00 GMT"});
    EXPECT_DOUBLE_EQ(later.header_date, At(1994, 11, 15, 8, 12, 31));
    EXPECT_DOUBLE_EQ(later.header_last_modified, At(1994, 11, 15, 8, 12, 31));

    const auto earlier = ReadSavedHeaders(
        {"LAST-MODIFIED: Mon, 14 Nov 1994 10:00:00 GMT", "DATE: Tue, 15 Nov 1994 08:12:31 GMT"});
    EXPECT_DOUBLE_EQ(earlier.header_last_modified, At(1994, 11, 14, 10, 0, 0));
    EXPECT_DOUBLE_EQ(earlier.header_date, At(1994, 11, 15, 8, 12, 31));
}

TEST(ReadSavedHeaders, ABadLineStopsTheScanAndKeepsWhatWasRead) {
    const auto t = ReadSavedHeaders({"Last-Modified: Mon, 14 Nov 1994 10:00:00 GMT",
                                     "Date: Tue, xx Nov 1994 08:12:31 GMT",
                                     "Date: Tue, 15 Nov 1994 08:12:31 GMT"});
    EXPECT_DOUBLE_EQ(t.header_last_modified, At(1994, 11, 14, 10, 0, 0));
    EXPECT_EQ(t.header_date, 0);
}

TEST(ReadSavedHeaders, ReadsAFileWithWindowsLineEnds) {
    vdl::testing::TempDir dir;
    const auto path = dir.path() / "header.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "HTTP/1.1 200 OK\r\nDate: Tue, 15 Nov 1994 08:12:31 GMT\r\n"
               "Last-Modified: Mon, 14 Nov 1994 10:00:00 GMT\r\n";
    }
    const auto t = ReadSavedHeadersFile(path);
    EXPECT_DOUBLE_EQ(t.header_date, At(1994, 11, 15, 8, 12, 31));
    EXPECT_DOUBLE_EQ(t.header_last_modified, At(1994, 11, 14, 10, 0, 0));

    const auto none = ReadSavedHeadersFile(dir.path() / "missing.txt");
    EXPECT_EQ(none.header_date, 0);
    EXPECT_EQ(none.header_last_modified, 0);
}

// The stamp counts from 1970 in UTC whatever the zone and its summer time.
TEST(MsSince1970Text, IsTheWallClockInUtcMilliseconds) {
    const char* old_tz = std::getenv("TZ");
    const std::string saved = old_tz ? old_tz : "";
    setenv("TZ", "Europe/Helsinki", 1);
    tzset();
    // 2024-07-01 12:00:00.123 UTC, in the middle of Finnish summer time.
    const vdl::testing::FakeClock clock(
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1719835200123LL)));
    const std::string text = vdl::engine::MsSince1970Text(clock);
    if (old_tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(text, "1719835200123");
}

}  // namespace
