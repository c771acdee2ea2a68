/*
 * Checks what a fileobject takes over from a directory entry: name, size, attributes and time for
 * a file and a folder, then what remains when nothing is on disk any more. Each test builds its
 * entries in a temporary folder of its own.
 */
#include "engine/helpers/fileobject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>

#include "platform/datetime.h"
#include "testing/temphome.h"

namespace {

using vdl::engine::fileobject;
namespace fs = std::filesystem;

TEST(Fileobject, CopiesTheEntry) {
    vdl::testing::TempDir dir;
    { std::ofstream(dir.path() / "2026030509.mjpg", std::ios::binary) << "12345"; }
    fs::create_directory(dir.path() / "sub");
    const double now = vdl::platform::ToDateTime(std::chrono::system_clock::now());

    const fileobject file(fs::directory_entry(dir.path() / "2026030509.mjpg"));
    EXPECT_EQ(file.Name, "2026030509.mjpg");
    EXPECT_EQ(file.Size, 5);
    EXPECT_FALSE(file.IsDirectory());
    EXPECT_TRUE(file.Attributes & fileobject::kArchive);
    // Times are counted in days, so 1.0 / 24 / 60 is one minute, about 0.00069.
    EXPECT_LT(std::abs(file.Time - now), 1.0 / 24 / 60) << "modified within the last minute";

    const fileobject folder(fs::directory_entry(dir.path() / "sub"));
    EXPECT_TRUE(folder.IsDirectory());
    EXPECT_EQ(folder.Size, 0);
}

TEST(Fileobject, AVanishedEntryKeepsItsNameOnly) {
    vdl::testing::TempDir dir;
    const fs::path p = dir.path() / "gone.mjpg";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // entry is made.
    std::ofstream(p) << "x";
    const fs::directory_entry entry(p);
    fs::remove(p);
    // Listed, then deleted before its status was read (a pruning race).
    const fileobject f(entry);
    EXPECT_EQ(f.Name, "gone.mjpg");
    EXPECT_EQ(f.Size, 0);
    EXPECT_EQ(f.Time, 0);
    // Here the file is missing already when the entry is made, unlike the one above.
    const fileobject never(fs::directory_entry(dir.path() / "never.mjpg"));
    EXPECT_EQ(never.Name, "never.mjpg");
    EXPECT_EQ(never.Attributes, 0u);
}

}  // namespace
