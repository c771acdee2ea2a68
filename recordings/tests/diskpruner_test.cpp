/*
 * Prunes a camera folder of real files against a size or age limit and checks which ones survive.
 * File times are set relative to a fake clock that the pruner also reads, so ages do not depend on
 * when the tests run. A positive limit counts MiB and a negative one days; the tests pass the
 * camera's limit and, as a second argument, that limit less one. The archive tests add a backup
 * folder that must receive a copy before a recording may go.
 */
#include "recordings/diskman/diskpruner.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "recordings/diskman/diskfiles.h"
#include "testing/fakeclock.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::rec::DiskPruner;
using vdl::rec::kMiB;
using vdl::rec::PruneCamera;
using vdl::rec::PruneSettings;

class Pruning : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(folder_); }

    // A sparse hour file of the size, modified hours_ago before the clock's now.
    fs::path Hour(const std::string& name, std::int64_t size, int hours_ago) {
        const fs::path p = folder_ / name;
        std::ofstream(p) << "x";
        fs::resize_file(p, static_cast<std::uintmax_t>(size));
        const auto when = clock_.Now() - std::chrono::hours(hours_ago);
        const auto secs =
            std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
        // The times are set last, because writing and resizing both stamp the file with the real
        // time. The two entries are access and modification time, in whole seconds.
        const timespec times[2] = {{secs, 0}, {secs, 0}};
        ::utimensat(AT_FDCWD, p.c_str(), times, 0);
        return p;
    }
    // The number 3 is what the test of a whole pass expects back. The folder ends in a slash, as
    // the listing below is also given it.
    PruneCamera Camera(std::int32_t limit) const {
        PruneCamera c;
        c.number = 3;
        c.name = "CamA";
        c.folder = folder_.string() + "/";
        c.limit = limit;
        return c;
    }
    // Adds up the sizes from the module's own listing rather than walking the folder separately.
    std::int64_t FolderBytes() const {
        std::int64_t total = 0;
        for (const auto& f : vdl::rec::ListRecordingFiles(folder_.string() + "/")) total += f.size;
        return total;
    }

    vdl::testing::TempDir dir_;
    // Built from the temporary folder's path, so it has to be declared after it.
    fs::path folder_ = dir_.path() / "rec/CamA";
    vdl::testing::FakeClock clock_;
};

TEST_F(Pruning, QuotaTakesTheOldestUntilJustUnderTheLimitLessOne) {
    // 13 files of 10 MiB, one an hour: 130 MiB against a limit of 100.
    std::vector<fs::path> files;
    // Names and ages agree: i = 0 is hour 10 and 20 hours old, i = 12 is hour 22 and 8 hours old.
    // Every third file is an .fmpg with a thumbnail.
    for (int i = 0; i < 13; ++i) {
        const std::string ext = i % 3 == 0 ? ".fmpg" : ".mjpg";
        files.push_back(Hour("20240101" + std::to_string(10 + i) + ext, 10 * kMiB, 20 - i));
        if (ext == ".fmpg") std::ofstream(files.back().string() + ".bmp") << "BM";
    }
    auto camera = Camera(100);
    // The writer's current file is the oldest one here, so the sparing shows; names compare
    // without regard to case.
    camera.spared = {folder_.string() + "/2024010110.FMPG"};
    DiskPruner pruner({}, clock_);
    EXPECT_TRUE(pruner.EnforceDiskQuota(camera, 99));
    EXPECT_TRUE(fs::exists(files[0]));  // spared
    EXPECT_TRUE(fs::exists(files[0].string() + ".bmp"));
    // With file 0 spared, deletion starts at file 1. Three deletions leave 100 MiB, which is not
    // under 99; the fourth leaves 90 and ends the pass. The lower bound of 89 below would catch
    // one deletion too many.
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(fs::exists(files[i])) << i;
    for (int i = 5; i < 13; ++i) EXPECT_TRUE(fs::exists(files[i])) << i;
    EXPECT_FALSE(fs::exists(files[3].string() + ".bmp"));  // went with its recording
    EXPECT_LT(FolderBytes(), 99 * kMiB);
    EXPECT_GE(FolderBytes(), 89 * kMiB);
    // Under the limit now: a second pass deletes nothing.
    EXPECT_FALSE(pruner.EnforceDiskQuota(camera, 99));
}

TEST_F(Pruning, AFileThatCannotGoDoesNotCountAsFreed) {
    for (int i = 0; i < 4; ++i) Hour("h" + std::to_string(i) + ".mjpg", 4 * kMiB, 10 - i);
    // The oldest is held by a writer: the next ones must make up for it.
    auto held = vdl::platform::LockedFile::OpenAppend(folder_ / "h0.mjpg");
    ASSERT_TRUE(held);
    DiskPruner pruner({}, clock_);
    // Taking h1 leaves 12 MiB and h2 leaves 8, which is under 9. If the held h0 were counted as
    // freed, the pass would stop after h1 with 12 MiB still on disk.
    EXPECT_TRUE(pruner.EnforceDiskQuota(Camera(10), 9));  // 16 MiB: must end under 9
    EXPECT_TRUE(fs::exists(folder_ / "h0.mjpg"));
    EXPECT_FALSE(fs::exists(folder_ / "h1.mjpg"));
    EXPECT_FALSE(fs::exists(folder_ / "h2.mjpg"));
    EXPECT_LT(FolderBytes(), 9 * kMiB);
}

TEST_F(Pruning, AgeLimitAndLinksAreLeftAlone) {
    Hour("old.mjpg", 100, 24 * 8);
    Hour("old.fmpg", 100, 24 * 7 + 1);
    std::ofstream((folder_ / "old.fmpg.bmp").string()) << "BM";
    // Two hours lie between the youngest file that must go, 169 hours old, and this one of 167;
    // the border of seven days is 168.
    Hour("young.mjpg", 100, 24 * 7 - 1);
    const fs::path outside = dir_.path() / "outside.mjpg";
    std::ofstream(outside) << "keep";
    ::utimensat(AT_FDCWD, outside.c_str(), nullptr, 0);
    fs::create_symlink(outside, folder_ / "link.mjpg");
    DiskPruner pruner({}, clock_);
    // The age comes from the camera's own -7, not from the -8: old.fmpg is seven days and one hour
    // old and still goes.
    EXPECT_TRUE(pruner.EnforceDiskQuota(Camera(-7), -8));
    EXPECT_FALSE(fs::exists(folder_ / "old.mjpg"));
    EXPECT_FALSE(fs::exists(folder_ / "old.fmpg"));
    EXPECT_FALSE(fs::exists(folder_ / "old.fmpg.bmp"));
    EXPECT_TRUE(fs::exists(folder_ / "young.mjpg"));
    // Asks about the link itself; a plain exists would follow it and answer for the target.
    EXPECT_TRUE(fs::exists(fs::symlink_status(folder_ / "link.mjpg")));
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(Pruning, ArchiveCopiesFirstAndAFailedCopyKeepsTheRecording) {
    const fs::path a = Hour("a.fmpg", 3 * kMiB, 5);
    std::ofstream(a.string() + ".bmp") << "BM";
    Hour("b.mjpg", 3 * kMiB, 1);
    const fs::path backup = dir_.path() / "backup";
    fs::create_directories(backup);
    std::vector<std::string> errors;
    DiskPruner pruner({true, backup.string()}, clock_);
    pruner.OnError = [&](const std::string& line) { errors.push_back(line); };
    // The folder holds 6 MiB, so the older file a goes and 3 MiB remain, under 4. Its copy lands
    // in a subfolder of the backup named after the camera, with the thumbnail beside it.
    EXPECT_TRUE(pruner.EnforceDiskQuota(Camera(5), 4));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(fs::file_size(backup / "CamA/a.fmpg"), 3u * kMiB);
    EXPECT_TRUE(fs::exists(backup / "CamA/a.fmpg.bmp"));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(pruner.TakeArchiveMessage(), "");

    // The archive root is a regular file: nothing is deleted and the message comes once.
    std::ofstream((dir_.path() / "plain").string()) << "not a folder";
    pruner.SetSettings({true, (dir_.path() / "plain").string()});
    // Together with b this makes 6 MiB again, so each pass below has something to delete and must
    // try the archive first.
    Hour("c.mjpg", 3 * kMiB, 0);
    for (int pass = 0; pass < 2; ++pass) EXPECT_FALSE(pruner.EnforceDiskQuota(Camera(5), 4));
    EXPECT_TRUE(fs::exists(folder_ / "b.mjpg"));
    const std::string expected =
        "Arkistokansion luonnissa tapahtui virhe :" + (dir_.path() / "plain/CamA/").string() +
        ", tarkista polku ja tallennusmedia";
    // Taking the message clears it, so the second call gets nothing. The error callback is not
    // limited in this way and has had at least one line per pass.
    EXPECT_EQ(pruner.TakeArchiveMessage(), expected);
    EXPECT_EQ(pruner.TakeArchiveMessage(), "");
    EXPECT_GE(errors.size(), 2u);
    EXPECT_EQ(errors.front(), expected);

    // A camera name leaving the archive folder is refused the same way.
    pruner.SetSettings({true, backup.string()});
    auto camera = Camera(5);
    // Joined to the backup path, this name would lead to the folder above it.
    camera.name = "..";
    EXPECT_FALSE(pruner.EnforceDiskQuota(camera, 4));
    EXPECT_TRUE(fs::exists(folder_ / "b.mjpg"));
    // Once a copy succeeds again a later failure is shown again.
    EXPECT_TRUE(pruner.EnforceDiskQuota(Camera(5), 4));
    pruner.SetSettings({true, (dir_.path() / "plain").string()});
    // The successful pass took b and left c with 3 MiB. Two more files make 9, so the next pass
    // needs the archive and fails on the same path as before.
    Hour("d.mjpg", 3 * kMiB, 0);
    Hour("e.mjpg", 3 * kMiB, 0);
    pruner.EnforceDiskQuota(Camera(5), 4);
    EXPECT_EQ(pruner.TakeArchiveMessage(), expected);
}

TEST_F(Pruning, ArchiveOnWithoutBackupFolderDeletesWithoutCopies) {
    Hour("a.mjpg", 3 * kMiB, 5);
    Hour("b.mjpg", 3 * kMiB, 1);
    DiskPruner pruner({true, ""}, clock_);
    // File a goes, b stays with 3 MiB, and no message is left behind.
    EXPECT_TRUE(pruner.EnforceDiskQuota(Camera(5), 4));
    EXPECT_FALSE(fs::exists(folder_ / "a.mjpg"));
    EXPECT_EQ(pruner.TakeArchiveMessage(), "");
}

TEST_F(Pruning, PassSkipsCamerasWithoutLimitAndGoesOnAfterAFailure) {
    Hour("a.mjpg", 3 * kMiB, 5);
    Hour("b.mjpg", 3 * kMiB, 1);
    auto missing = Camera(1);
    missing.number = 1;
    missing.folder = (dir_.path() / "none/").string();
    auto none = Camera(0);
    none.number = 2;
    DiskPruner pruner({}, clock_);
    // The result lists the numbers of the cameras that lost files. Camera 1 has a folder that does
    // not exist and camera 2 has limit 0; both come before camera 3, so its number shows that the
    // pass went on past them.
    EXPECT_EQ(vdl::rec::PrunePass(pruner, {missing, none, Camera(5)}, {}), std::vector<int>{3});
}

}  // namespace
