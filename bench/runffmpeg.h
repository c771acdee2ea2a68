#pragma once
// The ffmpeg program (or another peer program, such as curl) as a benchmark's helper or floor:
// started without a shell and waited for; a run that cannot start or fails ends the benchmark.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace vdl::bench {

// Runs args[0] from the search path with the rest as its arguments; returns the child's
// resource usage (its CPU time for a floor).
inline rusage RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::abort();
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::abort();
    }
    return usage;
}

inline void RunFfmpeg(std::vector<std::string> args) {
    args.insert(args.begin(), "ffmpeg");
    RunProgram(std::move(args));
}

}  // namespace vdl::bench
