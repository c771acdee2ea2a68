/*
 * Runs the file helpers against real files: mask and extension matching, listing order, writer
 * locks, delete and move, atomic replacement, appending and whole-file reads. Tests built on
 * FilesTest work in a TempDir of their own, so they can reuse names such as rec.mjp. Write puts
 * content in place and Text reads it back through ReadWholeFile, so a fault in that function shows
 * up in many other tests too. Write failures are real ones: RunWithFileSizeLimit lowers the file
 * size limit in a forked child, and the parent then looks at what the child left on disk.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/error.h"
#include "testing/temphome.h"

namespace {

namespace fs = std::filesystem;
using namespace vdl::platform;

// The iterator pair carries the length, so zero bytes inside the view are kept.
std::vector<std::uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// A file that cannot be read gives "<missing>" while an empty one gives "", so a comparison can
// tell the two apart.
std::string Text(const fs::path& p) {
    const auto b = ReadWholeFile(p);
    return b ? std::string(b->begin(), b->end()) : std::string("<missing>");
}

// Replaces any earlier content. The temporary stream closes at the end of the statement, so the
// bytes are in the file before the caller goes on.
void Write(const fs::path& p, std::string_view s) {
    std::ofstream(p, std::ios::binary) << s;
}

// Runs body in a forked child whose files may grow to at most limit bytes, with SIGXFSZ
// ignored so an oversized write fails with EFBIG instead of killing the process. The child's
// exit status is body's return value.
int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
    // The child works on a copy of the memory: what body changes in captured variables never
    // reaches the parent. Only the exit status and the files come back, so gtest checks belong in
    // the parent.
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both lowered, but only in the child, so the test process itself
        // keeps writing without this limit.
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(100);
        // 101 remains when body throws, and 100 above means the limit could not be set. The bit
        // sums used below reach at most 63, so they cannot be mistaken for either.
        int code = 101;
        // An exception must not unwind out of the child into its copy of the test runner. Leaving
        // by _exit also skips exit handlers and stdio flushing, so output the parent had buffered
        // is not printed twice.
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal maps above 200, for example 211 for signal 11, so a crash never
    // looks like success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

// Looks at the folder itself, not at its subfolders. Directory order is unspecified, so callers
// test for emptiness or check each name instead of comparing lists.
std::vector<std::string> TempLeftovers(const fs::path& folder) {
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.ends_with(".tmp")) left.push_back(name);
    }
    return left;
}

// A mask has to cover the whole name, which is why "axis.cdfx" fails "*.cdf". '*' may stand for
// nothing, but '?' needs exactly one character: "ac" fails "a?c", and the empty name fits "*" but
// not "?".
TEST(FileMasks, MatchTable) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    // For "abcbc" against "*bc", stopping at the first "bc" leaves "bc" over, so the star has to
    // grow from "a" to "abc" before the mask ends together with the name.
    const Case cases[] = {
        {"Axis.CDF", "*.cdf", true},
        {"axis.cdf", "*.CDF", true},
        {"axis.cdfx", "*.cdf", false},
        {"a.b.cdf", "*.cdf", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abbc", "a?c", false},
        {"", "*", true},
        {"", "?", false},
        {"", "", true},
        {"x", "", false},
        {"aXbXc", "a*b*c", true},
        {"abcd", "a*c", false},
        {"abcbc", "*bc", true},  // the first "bc" is not the last one
        {"20260305.mjp", "????????.MJP", true},
        {"Äiti.txt", "äiti.txt", false},  // only ASCII letters fold
        {"Äiti.txt", "Äiti.TXT", true},
        // A pathological mask stays fast: one back-track point, no exponential search.
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*a*a*a*a*b",
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " vs " << c.mask;
    }
}

// The dot in the wanted extension is optional, and only the last extension of the last path part
// counts: "axis.cdf.bak" is no .cdf, and the dot in the folder "/x.d" is ignored. "/x/.cdf" does
// have the extension .cdf here, unlike with std::filesystem, where a name that only starts with a
// dot has none.
TEST(FileMasks, ExtensionTable) {
    struct Case {
        const char* path;
        const char* ext;
        bool has;
    };
    const Case cases[] = {
        {"/x/Axis.CDF", ".cdf", true},
        {"/x/axis.cdf", "cdf", true},
        {"/x/axis.cdf.bak", ".cdf", false},
        {"/x/axis", ".cdf", false},
        {"/x/axis", "", true},
        {"/x/.cdf", ".cdf", true},
        {"/x.d/axis", ".d", false},
        {"/x/axis.c", ".cdf", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasExtension(c.path, c.ext), c.has) << c.path << " vs " << c.ext;
    }
}

// Names equal apart from case still need a fixed order, or a sorted list could vary: "A" (0x41)
// goes before "a" (0x61). Digits are compared as characters and a prefix comes first, so "a1"
// precedes "a10".
TEST(FileMasks, OrderIgnoresCaseAndBreaksTiesByBytes) {
    std::vector<std::string> names = {"b", "B", "a10", "A", "a", "_x", "a1", "Ab"};
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return LessNoCase(a, b); });
    // Letters fold to lower case, so '_' (0x5F) comes before every letter (0x61..).
    EXPECT_EQ(names, (std::vector<std::string>{"_x", "A", "a", "a1", "a10", "Ab", "B", "b"}));
    // std::sort requires a strict order, so a name must not be less than itself.
    EXPECT_FALSE(LessNoCase("a", "a"));
    EXPECT_TRUE(LessNoCase("abc", "ABCD"));
}

// gtest constructs a new fixture object for each test, so dir_ is never shared between tests.
class FilesTest : public ::testing::Test {
  protected:
    fs::path Dir() const { return dir_.path(); }
    vdl::testing::TempDir dir_;
};

// sub.cdf fits the mask but is a folder, so it may appear only in ListFolders. Plain byte order
// would put "C.cdf" before "b.cdf"; the expected lists need the case-blind order. A missing folder
// gives an empty list and no exception.
TEST_F(FilesTest, ListingsAreFilteredAndSortedWithoutCase) {
    for (const char* n : {"b.cdf", "A.CDF", "c.txt", "C.cdf"}) Write(Dir() / n, "x");
    fs::create_directory(Dir() / "sub.cdf");
    fs::create_directory(Dir() / "Alpha");
    EXPECT_EQ(ListFiles(Dir(), "*.cdf"), (std::vector<std::string>{"A.CDF", "b.cdf", "C.cdf"}));
    EXPECT_EQ(ListFiles(Dir(), "*"),
              (std::vector<std::string>{"A.CDF", "b.cdf", "C.cdf", "c.txt"}));
    EXPECT_EQ(ListFolders(Dir()), (std::vector<std::string>{"Alpha", "sub.cdf"}));
    EXPECT_TRUE(ListFiles(Dir() / "missing", "*").empty());
    EXPECT_TRUE(ListFolders(Dir() / "missing").empty());
}

TEST_F(FilesTest, WriterLockRefusesDeleteMoveAndASecondWriter) {
    const fs::path rec = Dir() / "rec.mjp";
    auto writer = LockedFile::OpenAppend(rec);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->AppendAll(Bytes("frame")));

    // errno is cleared first so that EWOULDBLOCK must come from this call. The second open is made
    // by the same process, so the lock has to belong to the open file: a classic fcntl record lock
    // would not conflict within one process.
    errno = 0;
    EXPECT_FALSE(LockedFile::OpenAppend(rec));
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_TRUE(IsLockedByWriter(rec));
    EXPECT_EQ(SafeDelete(rec), DeleteResult::InUse);
    EXPECT_EQ(SafeMove(rec, Dir() / "moved.mjp"), DeleteResult::InUse);
    EXPECT_TRUE(fs::exists(rec));
    EXPECT_FALSE(fs::exists(Dir() / "moved.mjp"));

    // A moved-from writer still holds the lock; only closing releases it.
    LockedFile moved = std::move(*writer);
    EXPECT_TRUE(IsLockedByWriter(rec));
    moved.Close();
    EXPECT_FALSE(IsLockedByWriter(rec));
    EXPECT_EQ(Text(rec), "frame");
    EXPECT_EQ(SafeDelete(rec), DeleteResult::Deleted);
    EXPECT_FALSE(fs::exists(rec));
    // A file that is already gone is reported as Missing, apart from Failed, and asking for its
    // lock simply gives false.
    EXPECT_EQ(SafeDelete(rec), DeleteResult::Missing);
    EXPECT_FALSE(IsLockedByWriter(rec));
}

TEST_F(FilesTest, SafeDeleteRefusesFoldersAndRemovesOnlyTheLink) {
    fs::create_directory(Dir() / "folder");
    // The folder is empty, so a plain fs::remove would succeed here; SafeDelete has to refuse it
    // because it is a folder.
    EXPECT_EQ(SafeDelete(Dir() / "folder"), DeleteResult::Failed);
    EXPECT_TRUE(fs::exists(Dir() / "folder"));

    Write(Dir() / "target", "keep");
    fs::create_symlink(Dir() / "target", Dir() / "link");
    EXPECT_EQ(SafeDelete(Dir() / "link"), DeleteResult::Deleted);
    EXPECT_EQ(Text(Dir() / "target"), "keep");
}

// Deleted is also the success result of a move. A failed move must leave the source as it was,
// which the last check confirms after the target folder turned out not to exist.
TEST_F(FilesTest, SafeMoveRenamesAndReportsMissingSourceOrFolder) {
    Write(Dir() / "a", "abc");
    EXPECT_EQ(SafeMove(Dir() / "a", Dir() / "b"), DeleteResult::Deleted);
    EXPECT_FALSE(fs::exists(Dir() / "a"));
    EXPECT_EQ(Text(Dir() / "b"), "abc");
    EXPECT_EQ(SafeMove(Dir() / "a", Dir() / "c"), DeleteResult::Missing);
    EXPECT_EQ(SafeMove(Dir() / "b", Dir() / "nofolder" / "b"), DeleteResult::Failed);
    EXPECT_EQ(Text(Dir() / "b"), "abc");
}

// A rename cannot cross file systems, so here the move has to copy the content and then remove the
// source.
TEST_F(FilesTest, SafeMoveCopiesAcrossFileSystems) {
    // Different st_dev values show that the two folders lie on different file systems. Without
    // that a rename would do and the copying path would go untested, so the test is skipped.
    struct stat here {
    }, shm{};
    if (::stat(Dir().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
        here.st_dev == shm.st_dev) {
        GTEST_SKIP() << "needs /dev/shm on another file system than the temporary folder";
    }
    // The target lies outside the fixture's folder, so the test removes it itself at the end. The
    // process id keeps test runs going on at the same time apart.
    const fs::path target = fs::path("/dev/shm") / ("vdl-move-" + std::to_string(::getpid()));
    // 7 is odd, so i * 7 passes through all 256 byte values before repeating. The content
    // therefore holds zeros and line ends, and a lost or doubled byte shifts everything after it.
    std::string content(200'000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    Write(Dir() / "big", content);
    // Five hours back is far enough that a copy stamped with the current time cannot pass for one
    // that kept the old time.
    const auto old_time = fs::last_write_time(Dir() / "big") - std::chrono::hours(5);
    fs::last_write_time(Dir() / "big", old_time);

    EXPECT_EQ(SafeMove(Dir() / "big", target), DeleteResult::Deleted);
    EXPECT_FALSE(fs::exists(Dir() / "big"));
    EXPECT_EQ(Text(target), content);
    EXPECT_EQ(fs::last_write_time(target), old_time);  // disk management ages files by it
    // /dev/shm is shared with other programs, so only names that begin with a dot and this
    // target's name count as leftovers of this move.
    for (const auto& n : TempLeftovers("/dev/shm")) {
        EXPECT_FALSE(n.starts_with("." + target.filename().string())) << n;
    }
    fs::remove(target);
}

TEST_F(FilesTest, AtomicReplaceWritesAndKeepsThePreviousFileAsBackup) {
    const fs::path def = Dir() / "webcams.def";
    const fs::path bak = Dir() / "webcams.bak";
    AtomicReplace(def, Bytes("one"), bak);  // no previous file: no backup
    EXPECT_EQ(Text(def), "one");
    EXPECT_FALSE(fs::exists(bak));

    // Only one generation is kept: after "two" the backup holds "one", and after "three" it holds
    // "two".
    AtomicReplace(def, Bytes("two"), bak);
    AtomicReplace(def, Bytes("three"), bak);
    EXPECT_EQ(Text(def), "three");
    EXPECT_EQ(Text(bak), "two");

    // Empty content is a valid write and gives an empty file. Without a backup path the existing
    // backup stays untouched, so it still says "two" although "three" was just replaced.
    AtomicReplace(def, {}, std::nullopt);
    EXPECT_EQ(Text(def), "");
    EXPECT_EQ(Text(bak), "two");
    EXPECT_TRUE(TempLeftovers(Dir()).empty());
}

TEST_F(FilesTest, AtomicReplaceInAMissingFolderThrowsWithThePath) {
    const fs::path p = Dir() / "nofolder" / "x.def";
    try {
        AtomicReplace(p, Bytes("x"));
        // FAIL returns from the test instead of throwing, so the handler below does not see it.
        FAIL() << "no error";
    } catch (const VdlError& e) {
        EXPECT_EQ(std::string(e.what()), "Tiedoston kirjoitus epäonnistui: " + p.string());
    }
}

// The backup may only change once the new content is completely written. If it were made first,
// the failure would leave "old" in webcams.bak and "older" would be lost.
TEST_F(FilesTest, AtomicReplaceThatCannotWriteKeepsOldFileAndBackup) {
    const fs::path def = Dir() / "webcams.def";
    const fs::path bak = Dir() / "webcams.bak";
    Write(def, "old");
    Write(bak, "older");
    const std::string big(4096, 'n');
    // 4096 bytes cannot fit under a limit of 1024, so the write fails inside the child. The child
    // returns 0 only if that surfaced as a VdlError.
    const int code = RunWithFileSizeLimit(1024, [&] {
        try {
            AtomicReplace(def, Bytes(big), bak);
        } catch (const VdlError&) {
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(code, 0) << "the failed write must raise";
    EXPECT_EQ(Text(def), "old");
    EXPECT_EQ(Text(bak), "older");
    EXPECT_TRUE(TempLeftovers(Dir()).empty());
}

TEST_F(FilesTest, FailedAppendsLeaveNoPartialRecordOrLine) {
    const fs::path rec = Dir() / "rec.mjp";
    const fs::path log = Dir() / "events.txt";
    // Each check is one bit of the child's exit status.
    const int code = RunWithFileSizeLimit(150, [&] {
        int bad = 0;
        auto f = LockedFile::OpenAppend(rec);
        if (!f) return 127;
        if (!f->AppendAll(Bytes(std::string(100, 'a')))) bad |= 1;
        // 100 + 100 passes 150, so the system may take 50 bytes before it refuses the rest.
        // AppendAll has to cut those off again, which the size check of exactly 100 verifies.
        if (f->AppendAll(Bytes(std::string(100, 'b')))) bad |= 2;  // crosses the limit
        if (f->Size() != 100) bad |= 4;
        if (!f->AppendAll(Bytes(std::string(40, 'c')))) bad |= 8;  // fits: no hole before it
        // The limit holds for each file separately, so the log starts from zero: the first line
        // takes 100 + 2 bytes with its line end, and the second would need 204.
        if (!AppendLine(log, std::string(100, 'x'))) bad |= 16;
        if (AppendLine(log, std::string(100, 'y'))) bad |= 32;
        return bad;
    });
    // A failure can be read from the sum: 6, for example, means that the oversized append was
    // reported as done (2) and the size was wrong (4).
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Text(rec), std::string(100, 'a') + std::string(40, 'c'));
    EXPECT_EQ(Text(log), std::string(100, 'x') + "\r\n");
}

TEST_F(FilesTest, AppendLineFromManyThreadsKeepsLinesWhole) {
    const fs::path log = Dir() / "alarms.txt";
    constexpr int kThreads = 8, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) {
                const std::string body(300 + (i % 7) * 50, static_cast<char>('a' + t));
                AppendLine(log, std::to_string(t) + ":" + std::to_string(i) + ":" + body);
            }
        });
    }
    for (auto& th : threads) th.join();

    const std::string all = Text(log);
    std::map<int, int> next;  // each thread's lines arrive whole and in its own order
    std::size_t pos = 0;
    int count = 0;
    while (pos < all.size()) {
        // Searching from pos means the last line needs its line end too; a file cut off in the
        // middle of a line stops the test here.
        const std::size_t end = all.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        const std::string line = all.substr(pos, end - pos);
        pos = end + 2;
        // stoi stops at the first colon, so it yields just the thread number.
        const int t = std::stoi(line);
        const std::size_t c1 = line.find(':'), c2 = line.find(':', c1 + 1);
        const int i = std::stoi(line.substr(c1 + 1));
        // A missing map entry starts at 0, so each thread's numbers must run 0, 1, 2 and so on. A
        // lost, doubled or reordered line breaks the run.
        EXPECT_EQ(i, next[t]++);
        EXPECT_EQ(line.substr(c2 + 1), std::string(300 + (i % 7) * 50, static_cast<char>('a' + t)));
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
    EXPECT_FALSE(AppendLine(Dir() / "nofolder" / "x.txt", "line"));
}

TEST_F(FilesTest, ReadWholeFile) {
    // The explicit length of 5 is needed, as the constructor would otherwise stop at the zero
    // byte.
    const std::string data("a\0b\r\n", 5);
    Write(Dir() / "f", data);
    EXPECT_EQ(ReadWholeFile(Dir() / "f"), Bytes(data));
    Write(Dir() / "empty", "");
    // An empty file gives an empty vector, which differs from the missing result that absent files
    // and folders give below.
    EXPECT_EQ(ReadWholeFile(Dir() / "empty"), std::vector<std::uint8_t>{});
    EXPECT_FALSE(ReadWholeFile(Dir() / "missing"));
    EXPECT_FALSE(ReadWholeFile(Dir()));
}

}  // namespace
