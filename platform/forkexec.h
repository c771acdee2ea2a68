#pragma once
// Starting a program with fork and exec. Plain fork (not posix_spawn's vfork-like clone, which
// shares this process's memory while the child runs) keeps the caller's threads and locks as
// they are, and ThreadSanitizer follows the child.
#include <sys/types.h>

namespace vdl::platform {

struct ForkExecOptions {
    int stdout_fd = -1;            // becomes the child's standard output when not -1
    int stderr_fd = -1;            // becomes the child's standard error when not -1
    bool die_with_parent = false;  // the child is killed when this process ends
};

struct ForkExecResult {
    pid_t pid = -1;  // the child, or -1 when the fork or the exec failed
    int error = 0;   // errno of the failed fork, pipe or exec
};

// Forks and execs argv[0] (a full path) with envp; both end with a null pointer and are made
// by the caller before the call, since between fork and exec only async-signal-safe calls are
// allowed. A close-on-exec pipe carries exec's errno back: it closes empty once the program
// runs, so a program that cannot be run (ENOENT, EACCES) is reported here and its child reaped.
ForkExecResult ForkExec(char* const argv[], char* const envp[], const ForkExecOptions& options);

}  // namespace vdl::platform
