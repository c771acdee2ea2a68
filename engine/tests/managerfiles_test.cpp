/*
 * Checks the file helpers of the manager: reading a time out of a picture's file name, making a
 * folder, and deleting files by mask. The name tests are pure tables, while the folder tests work
 * on real files in a temporary home. Failures are expected as plain results, 0.0, false or a
 * count, and not as exceptions.
 */
#include "engine/manager/managerfiles.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "platform/files.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::engine::DeleteFilesByMask;
using vdl::engine::EnsureFolder;
using vdl::engine::TimeFromFileName;
using vdl::platform::EncodeDateTime;
using vdl::platform::LocalDateTime;

TEST(TimeFromFileName, ReadsTheFourteenDigitsAfterTheFirstDigit) {
    const double expected = EncodeDateTime(LocalDateTime{2024, 1, 31, 23, 59, 59, 0});
    EXPECT_DOUBLE_EQ(TimeFromFileName("cam_20240131235959.jpg"), expected);
    // Ties the expected value to fixed numbers, since the other checks use EncodeDateTime on their
    // own expected side: 31 January 2024 is day 45322, and 23:59:59 is 86399 of the day's 86400
    // seconds.
    EXPECT_NEAR(expected, 45322.0 + 86399.0 / 86400.0, 1e-9);
    // The folder part is not read, even when it holds digits.
    EXPECT_DOUBLE_EQ(TimeFromFileName("/srv/2023/kamera1/cam_20240131235959.jpg"), expected);
    EXPECT_DOUBLE_EQ(TimeFromFileName("20240131235959"), expected);
    // 2024 is a leap year, so 29 February is valid; the "y" after the fourteenth digit is ignored.
    EXPECT_DOUBLE_EQ(TimeFromFileName("x20240229000000y.jpg"),
                     EncodeDateTime(LocalDateTime{2024, 2, 29, 0, 0, 0, 0}));
}

TEST(TimeFromFileName, BadNamesGiveZero) {
    const std::vector<std::string> bad = {
        "",
        "lastpic.jpg",                // no digits
        "/srv/20240131235959/a.jpg",  // digits only in the folder
        "cam_2024013123595.jpg",      // thirteen digits, then "."
        "cam_2024013123595",          // too short
        "cam_20241301000000.jpg",     // month 13
        "cam_20240001000000.jpg",     // month 0
        "cam_20240132000000.jpg",     // 32 January
        "cam_20230229000000.jpg",     // not a leap year
        "cam_20240131240000.jpg",     // hour 24
        "cam_20240131236000.jpg",     // minute 60
        "cam_20240131235960.jpg",     // second 60
        "cam_00000131235959.jpg",     // year 0
        "cam_2024-01-31 23:59:59",    // separators
        "cam_20240131 235959.jpg",
    };
    // Zero stands for "no time", so it is compared exactly and not within a tolerance.
    for (const auto& name : bad) EXPECT_EQ(TimeFromFileName(name), 0.0) << name;
}

class ManagerFilesTest : public vdl::testing::TempHome {};

TEST_F(ManagerFilesTest, EnsureFolderMakesOneLevelAndReportsFailure) {
    std::vector<std::string> shown;
    // Collects the messages, so the test can tell a silent success from a reported failure.
    auto sink = [&](const std::string& m) { shown.push_back(m); };
    const fs::path one = Temp() / "Cam001";
    EXPECT_TRUE(EnsureFolder(one, sink));
    EXPECT_TRUE(fs::is_directory(one));
    EXPECT_TRUE(EnsureFolder(one, sink));  // already there
    EXPECT_TRUE(shown.empty());

    // The parent "puuttuu" does not exist, and EnsureFolder must not create it on the way.
    const fs::path deep = Temp() / "puuttuu" / "Cam002";  // one level only
    EXPECT_FALSE(EnsureFolder(deep, sink));
    EXPECT_FALSE(fs::exists(deep));
    // The temporary stream closes at the end of this statement, so the file exists before the next
    // call.
    std::ofstream(Temp() / "tiedosto") << "x";
    EXPECT_FALSE(EnsureFolder(Temp() / "tiedosto", sink));  // a file is in the way
    // Two failures, two messages; the test ends here on any other count because shown[0] is read
    // next.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Virhe hakemistoa luotaessa :" + deep.string());
    EXPECT_FALSE(EnsureFolder(deep));  // no sink: just false
}

TEST_F(ManagerFilesTest, DeleteFilesByMaskDeletesMatchesOnlyAndSparesHeldFiles) {
    const fs::path folder = Temp() / "kamera";
    fs::create_directories(folder / "ali");
    for (const char* name : {"a.jpg", "B.JPG", ".piilo.jpg", "c.txt", "ali/d.jpg"})
        std::ofstream(folder / name) << "x";
    // The lock lasts as long as this object, so it must stay in scope until after the deletion.
    auto held = vdl::platform::LockedFile::OpenAppend(folder / "kesken.jpg");
    ASSERT_TRUE(held.has_value());

    // The three are a.jpg, B.JPG and .piilo.jpg: case does not matter and a leading dot does not
    // hide a file. The held kesken.jpg matches too but is neither deleted nor counted.
    EXPECT_EQ(DeleteFilesByMask(folder, "*.jpg"), 3);
    EXPECT_FALSE(fs::exists(folder / "a.jpg"));
    EXPECT_FALSE(fs::exists(folder / "B.JPG"));
    EXPECT_FALSE(fs::exists(folder / ".piilo.jpg"));
    EXPECT_TRUE(fs::exists(folder / "c.txt"));
    EXPECT_TRUE(fs::exists(folder / "ali" / "d.jpg"));  // sub-folders are not searched
    EXPECT_TRUE(fs::exists(folder / "kesken.jpg"));     // a writer holds it
    // A folder that does not exist counts as nothing to delete.
    EXPECT_EQ(DeleteFilesByMask(Temp() / "eiole", "*"), 0);
}

}  // namespace
