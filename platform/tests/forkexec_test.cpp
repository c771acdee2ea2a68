/*
 * Starts real programs through ForkExec and checks both outcomes: an exec that fails must come
 * back to the caller as an error number, and one that succeeds must get its arguments and output
 * descriptor intact. Start does the launching and waiting for both tests.
 */
#include "platform/forkexec.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vdl::platform {
namespace {

struct Child {
    ForkExecResult started;
    int exit_code = -1;
};

// exit_code stays -1 if the program did not start or was ended by a signal.
Child Start(std::vector<std::string> args, const ForkExecOptions& options = {}) {
    // These pointers refer into the strings of args, which is a copy owned by this call and is not
    // changed afterwards. The null pointer marks the end, as exec requires.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    char* envp[] = {nullptr};
    Child run{ForkExec(argv.data(), envp, options)};
    if (run.started.pid > 0) {
        int status = 0;
        // A signal can interrupt the wait, so it is repeated; otherwise status would be read
        // without having been filled in.
        while (::waitpid(run.started.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    }
    return run;
}

TEST(ForkExecTest, AProgramThatCannotRunIsReportedWithExecsError) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("forkexec-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto not_executable = folder / "plain.txt";
    std::ofstream(not_executable) << "#!/bin/sh\nexit 0\n";
    struct Case {
        std::string program;
        int error;
    };
    // plain.txt has a valid script line but no execute permission, so it separates EACCES from the
    // ENOENT of a missing file.
    for (const Case& c : {Case{(folder / "missing").string(), ENOENT},
                          Case{not_executable.string(), EACCES}}) {
        SCOPED_TRACE(c.program);
        const Child run = Start({c.program});
        EXPECT_EQ(run.started.pid, -1);
        EXPECT_EQ(run.started.error, c.error);
    }
    std::filesystem::remove_all(folder);
}

TEST(ForkExecTest, TheChildRunsWithItsArgumentsAndWritesWhereItIsTold) {
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    // With sh -c the first argument after the script becomes $0. "a b" must arrive as one
    // argument, space included.
    const Child run = Start({"/bin/sh", "-c", "printf '%s|%s' \"$0\" \"$1\"; exit 7", "a b", "c"},
                          {.stdout_fd = ::fileno(out), .die_with_parent = true});
    ASSERT_GT(run.started.pid, 0);
    EXPECT_EQ(run.started.error, 0);
    EXPECT_EQ(run.exit_code, 7);
    std::string text(64, '\0');
    // The child writes through the same open file and moves its shared offset, so the text is read
    // from position 0 explicitly.
    text.resize(::pread(::fileno(out), text.data(), text.size(), 0));
    EXPECT_EQ(text, "a b|c");
    std::fclose(out);
}

}  // namespace
}  // namespace vdl::platform
