/*
 * Runs StreamCopyFile on real files in a temporary folder and compares both ends of the copy byte
 * for byte. A test writes a source and often an older target, copies, checks the CopyResult and
 * reads the files back. After a cancel or a failed write the older target must still hold its old
 * bytes, and a count of folder entries shows that nothing extra was left beside it. The full-disk
 * case changes settings of the whole process, so it restores them before it checks anything.
 */
#include "recordings/files/streamcopy.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "testing/temphome.h"

namespace vdl::rec {
namespace {

namespace fs = std::filesystem;

// Byte i is the low byte of (i * 7919) >> 3, so bytes 0, 1, 2 are 0, 221, 187. The same size gives
// the same data, and a few lost or shifted bytes show in a comparison.
std::string Pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7919u) >> 3);
    return s;
}

// The stream is a temporary, so the data is flushed and the file closed when the statement ends,
// before the copy opens it.
void Write(const fs::path& p, const std::string& data) {
    std::ofstream(p, std::ios::binary) << data;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Counts every entry directly in the folder, subfolders included, without going into them.
int FilesIn(const fs::path& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
}

TEST(StreamCopyFile, CopiesBytesModeAndTimeOverAnOldTarget) {
    vdl::testing::TempDir dir;
    const fs::path from = dir.path() / "2026030110.mjpg";
    const fs::path to = dir.path() / "out" / "2026030110.mjpg";
    fs::create_directory(dir.path() / "out");
    const std::string data = Pattern(3 * 65536 + 123);  // several blocks and a partial one
    Write(from, data);
    Write(to, "old");
    ::chmod(from.c_str(), 0640);
    // Thirty hours back, so a target stamped with the time of the copy cannot match by chance.
    const auto when = fs::last_write_time(from) - std::chrono::hours(30);
    fs::last_write_time(from, when);

    EXPECT_EQ(StreamCopyFile(from, to), CopyResult::Copied);
    EXPECT_EQ(Read(to), data);
    EXPECT_EQ(Read(from), data);
    EXPECT_EQ(fs::last_write_time(to), when);
    EXPECT_EQ(fs::status(to).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FilesIn(dir.path() / "out"), 1);  // no temporary left behind
}

TEST(StreamCopyFile, RefusesTheSameFileUnderAnyName) {
    vdl::testing::TempDir dir;
    const fs::path from = dir.path() / "a.mjpg";
    const std::string data = Pattern(5000);
    Write(from, data);
    fs::create_directory(dir.path() / "sub");
    fs::create_symlink(dir.path(), dir.path() / "sub" / "link");
    // A hard link has a path of its own that resolves to nothing else, so comparing resolved paths
    // cannot find this case; the identity of the file itself has to be compared.
    fs::create_hard_link(from, dir.path() / "hard.mjpg");
    for (const fs::path& to :
         {from, dir.path() / "sub" / ".." / "a.mjpg", dir.path() / "sub" / "link" / "a.mjpg",
          dir.path() / "hard.mjpg"}) {
        EXPECT_EQ(StreamCopyFile(from, to), CopyResult::SameFile) << to;
        // Opening the target for writing before the check would have emptied the source.
        EXPECT_EQ(Read(from), data) << to;
    }
}

TEST(StreamCopyFile, MissingSourceOrTargetFolder) {
    vdl::testing::TempDir dir;
    Write(dir.path() / "a.mjpg", "x");
    EXPECT_EQ(StreamCopyFile(dir.path() / "none.mjpg", dir.path() / "b.mjpg"),
              CopyResult::SourceMissing);
    EXPECT_FALSE(fs::exists(dir.path() / "b.mjpg"));
    EXPECT_EQ(StreamCopyFile(dir.path() / "a.mjpg", dir.path() / "no" / "a.mjpg"),
              CopyResult::Failed);
}

TEST(StreamCopyFile, CancelMidwayKeepsTheOldTarget) {
    vdl::testing::TempDir dir;
    const fs::path from = dir.path() / "a.mjpg";
    const fs::path to = dir.path() / "out.mjpg";
    Write(from, Pattern(10 * 65536));
    Write(to, "previous copy");
    int asked = 0;
    // Three answers of false let the copy go on and the fourth stops it. The count still being 4
    // afterwards shows that the callback is not asked again once it has said yes.
    EXPECT_EQ(StreamCopyFile(from, to, [&asked] { return ++asked == 4; }), CopyResult::Cancelled);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(Read(to), "previous copy");
    EXPECT_EQ(FilesIn(dir.path()), 2);
}

// A file size limit stands for a full disk: the write fails with EFBIG.
TEST(StreamCopyFile, FullDiskLeavesBothFilesAsTheyWere) {
    vdl::testing::TempDir dir;
    const fs::path from = dir.path() / "a.mjpg";
    const fs::path to = dir.path() / "out.mjpg";
    const std::string data = Pattern(2 * 1024 * 1024);
    Write(from, data);
    Write(to, "previous copy");
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ kills the process; only when it is ignored does the write return EFBIG.
    auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = saved;
    // Lowering only the soft limit lets the process raise it again later. 512 KiB is a quarter of
    // the source, so the write fails partway.
    lim.rlim_cur = 512 * 1024;
    setrlimit(RLIMIT_FSIZE, &lim);
    const CopyResult result = StreamCopyFile(from, to);
    // The limit holds for every file the process writes, so it is lifted before the checks can
    // produce output.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(result, CopyResult::DiskFull);
    EXPECT_EQ(Read(to), "previous copy");
    EXPECT_EQ(Read(from), data);
    EXPECT_EQ(FilesIn(dir.path()), 2);
}

}  // namespace
}  // namespace vdl::rec
