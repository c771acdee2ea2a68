/*
 * Runs RunBackup on real folder trees in a temporary directory and checks the copied files, the
 * log text and the failure flag. Job supplies the common settings, each test adds its own files
 * and cameras, and ClockAt fixes the time the run sees. Tests that need a resource limit run the
 * backup in a forked child through InChild; only the exit code and the files on disk come back
 * from it, so the parent checks those.
 */
#include "recordings/backup/backuprun.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "platform/files.h"
#include "testing/fakeclock.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using vdl::rec::BackupJob;

void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// An unreadable file gives "<missing>", so a comparison fails with a readable text instead of
// dereferencing an empty result.
std::string ReadText(const fs::path& p) {
    const auto bytes = vdl::platform::ReadWholeFile(p);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

// Minute 30 and second 15 are fixed, so hour 10 appears in the log as 10:30:15.
vdl::testing::FakeClock ClockAt(int y, int mo, int d, int h) {
    return vdl::testing::FakeClock(vdl::platform::FromLocal({y, mo, d, h, 30, 15, 0}));
}

class BackupRun : public ::testing::Test {
  protected:
    // The dated subfolder stays off, so copies land directly under backup. Both folders are only
    // named here, not made; a test has to write its source files itself.
    BackupJob Job() {
        BackupJob job;
        job.settings.SetBackupDefaults();
        job.settings.SetAutoBackupOn(true);
        job.settings.SetBackupFolder((root_ / "backup").string());
        job.base_folder = (root_ / "rec").string();
        return job;
    }
    vdl::testing::TempDir dir_;
    // Must stay below dir_: members are initialised in the order of declaration, and this one
    // reads the path of dir_.
    fs::path root_ = dir_.path();
};

TEST_F(BackupRun, DatedRunCopiesTheTreeByteForByteAndLogsBesideIt) {
    // The explicit length of 8 keeps the zero byte in the middle, where a plain literal would end
    // the string.
    WriteFile(root_ / "rec/CamA/2012030510.mjpg", std::string("\xFF\xD8\xFF\x00 one", 8));
    WriteFile(root_ / "rec/CamA/sub/mask.bmp", "BMmask");
    WriteFile(root_ / "own/2012030509.fmpg", "encoded");
    fs::create_directories(root_ / "backup");
    // A link in the tree to a folder that is also backed up as CamB's; following it would copy
    // that folder twice.
    fs::create_symlink(root_ / "own", root_ / "rec/link-to-own");
    auto job = Job();
    job.settings.SetDatedSubfolder(true);
    // CamA has no data folder of its own, so its files come along with the tree and are copied
    // once.
    job.cameras = {{"CamB", (root_ / "own").string()}, {"CamA", ""}};
    auto clock = ClockAt(2012, 3, 5, 10);
    std::vector<std::string> copying;
    vdl::rec::CopyObserver obs;
    obs.copying = [&](const std::string& p) { copying.push_back(p); };

    const auto out = vdl::rec::RunBackup(job, clock, obs);

    EXPECT_FALSE(out.failed);
    const fs::path dated = root_ / "backup/20120305";
    EXPECT_EQ(ReadText(dated / "CamA/2012030510.mjpg"), std::string("\xFF\xD8\xFF\x00 one", 8));
    EXPECT_EQ(ReadText(dated / "CamA/sub/mask.bmp"), "BMmask");
    // A camera's own data folder goes beside the dated folder, under the camera's name.
    EXPECT_EQ(ReadText(root_ / "backup/CamB/2012030509.fmpg"), "encoded");
    // symlink_status looks at the entry itself, so a link copied as a link would be noticed too.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dated / "link-to-own")));
    // Two files from the tree and one from CamB's folder; the link adds none.
    EXPECT_EQ(copying.size(), 3u);

    const std::string log = ReadText(root_ / "backup/backuplog.txt");
    const std::string src = (root_ / "rec/").string();
    // The whole log is compared, which also fixes the order: the tree first, then the cameras' own
    // folders. Both times are equal because the fake clock stands still. Dates here have no
    // leading zeros, unlike the folder name 20120305.
    EXPECT_EQ(log,
              "Varmuuskopiointi aloitettu : 5.3.2012 : 10:30:15\r\n"
              "Kopioitu" +
                  src + "CamA/2012030510.mjpg ==> " + (dated / "CamA/2012030510.mjpg").string() +
                  "\r\n"
                  "Kopioitu" +
                  src + "CamA/sub/mask.bmp ==> " + (dated / "CamA/sub/mask.bmp").string() +
                  "\r\n"
                  "Kopioitu" +
                  (root_ / "own/2012030509.fmpg").string() + " ==> " +
                  (root_ / "backup/CamB/2012030509.fmpg").string() +
                  "\r\n"
                  "Varmuuskopiointi valmis : 5.3.2012 : 10:30:15\r\n");
    // The log belongs in the backup folder itself, not in the dated one.
    EXPECT_FALSE(fs::exists(dated / "backuplog.txt"));
}

TEST_F(BackupRun, BackupFolderInsideTheTreeIsNotCopiedIntoItself) {
    WriteFile(root_ / "rec/CamA/a.mjpg", "a");
    auto job = Job();
    job.settings.SetBackupFolder((root_ / "rec/backup").string());
    fs::create_directories(root_ / "rec/backup");
    auto clock = ClockAt(2024, 1, 1, 3);
    // The second run matters most: by then the source tree already holds the copy made by the
    // first.
    for (int run = 0; run < 2; ++run) {
        const auto out = vdl::rec::RunBackup(job, clock, {});
        EXPECT_FALSE(out.failed);
    }
    EXPECT_EQ(ReadText(root_ / "rec/backup/CamA/a.mjpg"), "a");
    EXPECT_FALSE(fs::exists(root_ / "rec/backup/backup"));
}

TEST_F(BackupRun, FailuresAreLoggedAndTheRunGoesOn) {
    WriteFile(root_ / "rec/CamA/a.mjpg", "a");
    WriteFile(root_ / "own/x.mjpg", "x");
    WriteFile(root_ / "blocker", "a file where a folder should be");
    auto job = Job();
    // The name "../escape" would lead out of the backup folder to root_/escape. It has to be
    // refused with one error line, while CamC after it is still copied.
    job.cameras = {{"../escape", (root_ / "own").string()}, {"CamC", (root_ / "own").string()}};
    auto clock = ClockAt(2024, 1, 1, 3);
    std::vector<std::string> errors;
    vdl::rec::CopyObserver obs;
    obs.failed = [&](const std::string& line) { errors.push_back(line); };
    const auto out = vdl::rec::RunBackup(job, clock, obs);
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(ReadText(root_ / "backup/CamC/x.mjpg"), "x");
    EXPECT_FALSE(fs::exists(root_ / "escape"));
    EXPECT_EQ(errors, std::vector<std::string>{"Ongelma copytreen aikana"});

    // A destination that cannot be made ends the run with its two lines; nothing is copied.
    job.settings.SetBackupFolder((root_ / "blocker/inner").string());
    // The parent of this destination is a regular file, so no folder can be made under it,
    // whatever rights the test runs with.
    const auto blocked = vdl::rec::RunBackup(job, clock, obs);
    // Stops the test on a log of another length, since the next lines index into it.
    ASSERT_EQ(blocked.log.size(), 4u);
    EXPECT_EQ(blocked.log[1], "Varmuuskopiointiongelma: ei vuo luoda kohdetta" +
                                  (root_ / "blocker/inner/").string());
    EXPECT_EQ(blocked.log[2], "Varmuuskopiointi epäonnistui");
    EXPECT_TRUE(blocked.failed);
}

// Runs body in a child process (so a resource limit stays there) and returns its exit code.
template <class Body>
int InChild(Body body) {
    const pid_t pid = ::fork();
    // _exit skips the exit handlers and stream flushing inherited from the parent, so the child
    // cannot write the test output a second time.
    if (pid == 0) ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives 100 plus its number, 109 for SIGKILL, which stays apart from
    // the codes 0 to 2 that the bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The size this process has mapped, in bytes. The kernel reports it in kB after the seven
// characters of "VmSize:"; stoll skips the blanks and stops at the unit. Without such a line the
// result is 0.
std::int64_t VmSizeBytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stoll(line.substr(7)) * 1024;
    return 0;
}

TEST_F(BackupRun, ThreeGigabyteFileCopiesUnderOneGigabyteOfAddressSpace) {
    fs::create_directories(root_ / "rec/CamA");
    const fs::path big = root_ / "rec/CamA/2024010100.mjpg";
    { std::ofstream(big) << "head"; }
    // Growing the file leaves a hole, so the 3 GiB take almost no disk.
    fs::resize_file(big, 3LL << 30);
    {
        // Opening for both reading and writing keeps the content; an output stream alone would
        // truncate the file. The four bytes end exactly at 3 GiB, so the size does not change.
        std::fstream f(big, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp((3LL << 30) - 4);
        f << "tail";
    }
    const auto job = Job();
    const int code = InChild([&] {
        // Room for 1 GiB more than the process already maps (the sanitizers map a lot).
        rlimit lim{};
        // A copy that mapped or loaded the file whole would need 3 GiB and fail under this limit.
        lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(VmSizeBytes() + (1LL << 30));
        if (::setrlimit(RLIMIT_AS, &lim) != 0) return 2;
        auto clock = ClockAt(2024, 1, 1, 3);
        return vdl::rec::RunBackup(job, clock, {}).failed ? 1 : 0;
    });
    ASSERT_EQ(code, 0);
    const fs::path copy = root_ / "backup/CamA/2024010100.mjpg";
    EXPECT_EQ(fs::file_size(copy), 3ULL << 30);
    // The holes stay holes: the copy takes no more disk than the source's two blocks.
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    // st_blocks counts units of 512 bytes, so the bound is 1 MiB against a length of 3 GiB.
    EXPECT_LT(st.st_blocks * 512, 1 << 20);
    std::ifstream in(copy, std::ios::binary);
    // The fifth byte stays zero and ends the string for the comparison.
    char head[5] = {}, tail[5] = {};
    in.read(head, 4);
    in.seekg((3LL << 30) - 4);
    in.read(tail, 4);
    EXPECT_STREQ(head, "head");
    EXPECT_STREQ(tail, "tail");
}

TEST_F(BackupRun, FileSizeLimitKeepsThePreviousCopyAndLogsTheFailure) {
    const fs::path src = root_ / "rec/CamA/2024010100.mjpg";
    WriteFile(src, std::string(2 << 20, 'n'));
    WriteFile(root_ / "backup/CamA/2024010100.mjpg", "previous copy");
    const auto job = Job();
    const int code = InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending us
        rlimit lim{};
        // 1 MiB is half the source, so the copy fails part-way while the short log still fits.
        lim.rlim_cur = lim.rlim_max = 1 << 20;
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 2;
        auto clock = ClockAt(2024, 1, 1, 3);
        return vdl::rec::RunBackup(job, clock, {}).failed ? 1 : 0;
    });
    // 1 is a run that reported its failure; 2 would mean the limit could not be set.
    EXPECT_EQ(code, 1);
    EXPECT_EQ(ReadText(root_ / "backup/CamA/2024010100.mjpg"), "previous copy");
    const std::string log = ReadText(root_ / "backup/backuplog.txt");
    EXPECT_NE(log.find("Kopiointi epäonnistui" + src.string() + "\r\n"), std::string::npos) << log;
    // One failed file does not end the run, so the closing line is still written.
    EXPECT_NE(log.find("Varmuuskopiointi valmis"), std::string::npos);
    // No temporary is left beside the copy.
    int entries = 0;
    // Counts every entry, so a leftover under whatever name is noticed.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(root_ / "backup/CamA")) ++entries;
    EXPECT_EQ(entries, 1);
}

}  // namespace
