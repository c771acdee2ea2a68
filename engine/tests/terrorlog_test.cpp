/*
 * Exercises the error log against real files in a temporary folder, reading back raw bytes after
 * the calls. The tests cover when a line is dropped, what happens to content already in the file,
 * how a failed write is reported, and whether lines from several threads stay whole. Add and
 * AddLines answer with a bool, and failures must come back that way, not as exceptions.
 */
#include "engine/helpers/terrorlog.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "testing/temphome.h"

namespace {

using vdl::engine::terrorlog;
namespace fs = std::filesystem;

// A file that cannot be read gives an empty string, the same as an empty file.
std::string ReadAll(const fs::path& p) {
    const auto bytes = vdl::platform::ReadWholeFile(p);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Splits on CR LF alone, so a lone LF stays inside its line. A last piece without a line end gets
// a marker, which makes a cut-off entry fail the comparison instead of passing as a whole line.
std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class TerrorlogTest : public ::testing::Test {
  protected:
    vdl::testing::TempDir dir_;
    fs::path file_ = dir_.path() / "errors.txt";
};

TEST_F(TerrorlogTest, DropsLinesUntilEnabledAndNamed) {
    terrorlog log;
    EXPECT_EQ(log.Enabled, 0);
    EXPECT_EQ(log.FileName(), "");
    log.SetFileName(file_.string());
    // A name alone is not enough: nothing is written, and the file is not even created.
    EXPECT_FALSE(log.Add("disabled"));
    EXPECT_FALSE(fs::exists(file_));

    terrorlog unnamed;
    unnamed.Enabled = 1;
    EXPECT_FALSE(unnamed.Add("nowhere"));

    log.Enabled = 1;
    EXPECT_TRUE(log.Add("first"));
    EXPECT_TRUE(log.AddLines({"second", "third"}));
    EXPECT_FALSE(log.AddLines({}));
    // "disabled" is absent, so a line refused earlier is dropped for good and not kept until the
    // log is enabled. The empty AddLines call added no blank line.
    EXPECT_EQ(ReadAll(file_), "first\r\nsecond\r\nthird\r\n");
}

TEST_F(TerrorlogTest, AppendsInPlaceKeepingBytesItCouldNotParse) {
    // A log with bytes no line reader would round-trip (NUL, a lone LF, no final line end)
    // stays byte for byte: entries are appended, the file is never loaded and rewritten.
    const std::string old("old\0entry\nhalf", 14);
    {
        std::ofstream out(file_, std::ios::binary);
        out << old;
    }
    terrorlog log;
    log.Enabled = 1;
    log.SetFileName(file_.string());
    EXPECT_TRUE(log.Add("new"));
    // The old text has no line end, so the new entry joins it as "halfnew"; the log does not add a
    // line break first.
    EXPECT_EQ(ReadAll(file_), old + "new\r\n");
}

TEST_F(TerrorlogTest, AFailedWriteReportsFalseWithoutRaising) {
    terrorlog log;
    log.Enabled = 1;
    log.SetFileName((dir_.path() / "no-such-folder" / "errors.txt").string());
    bool ok = true;
    EXPECT_NO_THROW(ok = log.Add("lost"));
    EXPECT_FALSE(ok);
}

TEST_F(TerrorlogTest, FullDiskFailsTheWriteAndKeepsTheLog) {
    const std::string old = "kept line\r\n";
    {
        std::ofstream out(file_, std::ios::binary);
        out << old;
    }
    // The file-size limit stands in for a full disk; it is set in a child process so the test
    // program keeps its own limits.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Passing the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write fail with an error that the log can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        // The file already holds 11 bytes, so 5 more would fit. A partly written line would leave
        // those 5 behind, and the final comparison with the old text would catch it.
        lim.rlim_cur = lim.rlim_max = 16;
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(3);
        terrorlog log;
        log.Enabled = 1;
        log.SetFileName(file_.string());
        bool ok = true;
        try {
            ok = log.Add("a line that does not fit under the limit");
        } catch (...) {
            _exit(2);
        }
        // _exit skips exit handlers and buffer flushing, so the child does not repeat output or
        // clean-up that belongs to the parent.
        _exit(ok ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: write reported success, 2: raised, 3: no limit";
    EXPECT_EQ(ReadAll(file_), old);
}

TEST_F(TerrorlogTest, EightThreadsGiveEveryLineWhole) {
    terrorlog log;
    log.Enabled = 1;
    log.SetFileName(file_.string());
    constexpr int kThreads = 8, kLines = 10000;
    const std::string pad(60, '#');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) {
                log.Add("t" + std::to_string(t) + " " + std::to_string(i) + " " + pad);
            }
        });
    }
    for (auto& th : threads) th.join();

    const auto lines = SplitCrLf(ReadAll(file_));
    // No thread logs more than 10000 lines, so a total of 80000 together with the order check
    // below means that none was lost or doubled.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    for (const auto& line : lines) {
        int t = -1, i = -1;
        char rest[128] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "t%d %d %127s", &t, &i, rest), 3) << line;
        // Must come before t is used as an index into next.
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        ASSERT_EQ(rest, pad) << line;
        // Each thread's own lines keep their order.
        ASSERT_EQ(i, next[static_cast<std::size_t>(t)]) << line;
        ++next[static_cast<std::size_t>(t)];
    }
}

}  // namespace
