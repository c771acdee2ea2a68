/*
 * Checks how a folder is scanned into a list of entries with kinds, and in what order they stand.
 * The static helpers that read a date or a kind from a name are tested directly, as is the caption
 * of a cell. Listings are compared as strings of name and kind, so a wrong order and a wrong kind
 * both show in one check.
 */
#include "recordings/browser/timagecollection.h"

#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "platform/error.h"
#include "recordings/browser/cellcaption.h"
#include "recordings/format/tests/recfixtures.h"
#include "testing/temphome.h"

namespace vdl::rec {
namespace {

namespace fs = std::filesystem;
using testkit::WriteFile;

// Entries are numbered from 1, so the loop includes Count() itself. A folder sub gives "sub:2".
std::vector<std::string> Names(const timagecollection& c) {
    std::vector<std::string> names;
    for (int n = 1; n <= c.Count(); ++n)
        names.push_back(c.DisplayName(n) + ":" + std::to_string(c.KindOf(n)));
    return names;
}

// The names are created out of order and in mixed case, so a scan must sort them and match endings
// without regard to case. Comparing the bare two-digit years would put 15MAR26 before 01JAN95.
struct MixedFolder {
    MixedFolder() {
        for (const char* name : {"2026031014.mjpg", "2026031009.FMPG", "2026031009.fmpg.bmp",
                                 "2026031012.MJPG", "lastpic.jpg", "header.txt", "2025123123.fmpg"})
            WriteFile(dir.path() / name, "x");
        fs::create_directory(dir.path() / "15MAR26");
        fs::create_directory(dir.path() / "01JAN95");
        fs::create_directory(dir.path() / "sub");
    }
    std::string Folder() const { return dir.path().string(); }
    vdl::testing::TempDir dir;
};

TEST(timagecollection, ListsByKindsInPathOrder) {
    MixedFolder f;
    struct Case {
        int kinds;
        bool newest_first;
        std::vector<std::string> names;
    };
    // Bit k of kinds asks for kind k, so 17 = 1 + 16 takes kinds 0 and 4. Bit 3, value 8, brings
    // in all files, and each keeps its own kind: under 12 a .mjpg file is still listed as 0.
    const Case cases[] = {
        {17, false, {"2025123123.fmpg:4", "2026031009.FMPG:4", "2026031012.MJPG:0", "2026031014.mjpg:0"}},
        {17, true, {"2026031014.mjpg:0", "2026031012.MJPG:0", "2026031009.FMPG:4", "2025123123.fmpg:4"}},
        {1, false, {"2026031012.MJPG:0", "2026031014.mjpg:0"}},
        {2, false, {"lastpic.jpg:1"}},
        // Folders alone: ".." first, then the day folders oldest first (95 is 1995).
        {4, false, {"..:2", "01JAN95:2", "15MAR26:2", "sub:2"}},
        // Everything: folders, then all files in name order.
        {12, false, {"..:2", "01JAN95:2", "15MAR26:2", "sub:2", "2025123123.fmpg:4", "2026031009.FMPG:4",
                     "2026031009.fmpg.bmp:3", "2026031012.MJPG:0", "2026031014.mjpg:0", "header.txt:3",
                     "lastpic.jpg:1"}},
    };
    for (const auto& c : cases) {
        timagecollection coll;
        coll.SetNewestFirst(c.newest_first);
        coll.Scan(f.Folder(), c.kinds);
        EXPECT_EQ(Names(coll), c.names) << "kinds " << c.kinds << " newest " << c.newest_first;
        EXPECT_EQ(coll.Folder(), f.Folder() + "/");
    }
}

TEST(timagecollection, FoldersKeepTheirKindAfterARecordingsResort) {
    MixedFolder f;
    fs::create_directory(f.dir.path() / "x.mjpg");  // a folder with a recording's name
    timagecollection coll;
    // Folders and .mjpg files are sorted together here; a kind worked out again from the ending
    // would turn the folder x.mjpg into 0.
    coll.Scan(f.Folder(), 4 | 1);
    const auto names = Names(coll);
    EXPECT_NE(std::find(names.begin(), names.end(), "x.mjpg:2"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "2026031014.mjpg:0"), names.end());
    // Numbers outside 1 to Count() are answered with an empty name and kKindOther, without an
    // exception.
    EXPECT_EQ(coll.Item(0), "");
    EXPECT_EQ(coll.Item(coll.Count() + 1), "");
    EXPECT_EQ(coll.KindOf(0), kKindOther);
}

TEST(timagecollection, MissingFolderRaises) {
    timagecollection coll;
    try {
        coll.Scan("/nonexistent/cam", 17);
        // Reached only if Scan returns; without it a scan that raised nothing would pass.
        FAIL();
    } catch (const vdl::platform::VdlError& e) {
        EXPECT_STREQ(e.what(), "/nonexistent/cam ei ole olemassa");
    }
}

TEST(timagecollection, DayFolderDates) {
    using vdl::platform::EncodeDateTime;
    using vdl::platform::LocalDateTime;
    struct Case {
        const char* name;
        double date;
    };
    // A name is two digits of day, three letters of month and two digits of year, taken from the
    // last part of a path. Year 95 means 1995 but 94 means 2094. The result is 0 for a day the
    // month lacks, as 29FEB01, or a wrong length, as 1MAR26.
    const Case cases[] = {
        {"15MAR26", EncodeDateTime(LocalDateTime{2026, 3, 15})},
        {"01jan95", EncodeDateTime(LocalDateTime{1995, 1, 1})},
        {"31Dec99", EncodeDateTime(LocalDateTime{1999, 12, 31})},
        {"29FEB00", EncodeDateTime(LocalDateTime{2000, 2, 29})},
        {"/base/cam/28FEB94", EncodeDateTime(LocalDateTime{2094, 2, 28})},
        {"29FEB01", 0}, {"32JAN26", 0}, {"15XYZ26", 0}, {"15ANF26", 0}, {"1MAR26", 0}, {"15MAR2026", 0},
    };
    // ANF occurs inside JANFEB, so a month search in joined names must accept matches only where a
    // month begins.
    for (const auto& c : cases) EXPECT_EQ(timagecollection::DayFolderDate(c.name), c.date) << c.name;
    // As text 02JAN00 sorts before 31DEC99; by date it is two days later.
    EXPECT_TRUE(timagecollection::DayFolderLater("02JAN00", "31DEC99"));
    EXPECT_FALSE(timagecollection::DayFolderLater("31DEC99", "02JAN00"));
    // If either name carries no date the answer is false, whichever side it stands on.
    EXPECT_FALSE(timagecollection::DayFolderLater("..", "02JAN00"));
    EXPECT_FALSE(timagecollection::DayFolderLater("02JAN00", "sub"));
}

TEST(timagecollection, KindLetters) {
    EXPECT_EQ(timagecollection::KindLetter("a.JPG"), 'J');
    EXPECT_EQ(timagecollection::KindLetter("a.Mjpg"), 'M');
    EXPECT_EQ(timagecollection::KindLetter("a.fmpg"), 'H');
    // Only the last ending counts, so the bitmap beside a recording is not taken for the
    // recording.
    EXPECT_EQ(timagecollection::KindLetter("a.fmpg.bmp"), 'X');
    EXPECT_TRUE(timagecollection::HasKind(kKindOther, "anything"));
    EXPECT_FALSE(timagecollection::HasKind(kKindFolder, "a.mjpg"));
}

TEST(CellCaption, HourFilesShowHourAndDateOthersTheirName) {
    struct Case {
        const char* name;
        const char* caption;
    };
    // A long name is cut before its ending goes: ecording_name.mjpg is exactly 18 characters and
    // leaves 13. The first letter is then raised. The stamp in or_2026031014 is not the whole
    // name, so it is not shown as an hour.
    const Case cases[] = {
        {"2026031014.mjpg", "14:00  03/10"},
        {"2026123100.FMPG", "00:00  12/31"},
        {"LASTPIC.JPG", "Lastpic"},
        {"header.txt", "Header.txt"},
        {"..", ".."},
        // Longer than 18: its last 18 characters, less the ending.
        {"a_very_long_recording_name.mjpg", "Ecording_name"},
        {"camera_front_door_2026031014.mjpg", "Or_2026031014"},
        {"2026131014.mjpg", "2026131014"},  // month 13 is no hour stamp
    };
    for (const auto& c : cases) EXPECT_EQ(CellCaption(c.name), c.caption) << c.name;
}

}  // namespace
}  // namespace vdl::rec
