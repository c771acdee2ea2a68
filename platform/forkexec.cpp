/*
 * Starts a program in a forked child and blocks the caller until exec has either succeeded or sent
 * its errno back through a pipe.
 */
#include "platform/forkexec.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vdl::platform {

ForkExecResult ForkExec(char* const argv[], char* const envp[], const ForkExecOptions& options) {
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) return {-1, errno};
    // Read before the fork, so the child can tell from a changed getppid that no death signal will
    // come.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (options.die_with_parent) {
            // Also when the parent died before this line ran.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
        }
        int error = 0;
        if (options.stdout_fd >= 0 && ::dup2(options.stdout_fd, 1) < 0) error = errno;
        if (error == 0 && options.stderr_fd >= 0 && ::dup2(options.stderr_fd, 2) < 0) error = errno;
        if (error == 0) {
            ::execve(argv[0], argv, envp);
            error = errno;
        }
        [[maybe_unused]] const auto n = ::write(status[1], &error, sizeof error);
        ::_exit(127);
    }
    // Saved before close can overwrite it. Unless the parent's write end closes too, the read
    // below never sees end of file.
    const int fork_error = errno;
    ::close(status[1]);
    int error = 0;
    ssize_t n = 0;
    if (pid > 0) {
        do {
            n = ::read(status[0], &error, sizeof error);
        } while (n < 0 && errno == EINTR);
    }
    ::close(status[0]);
    if (pid < 0) return {-1, fork_error};
    // Bytes arrive only when dup2 or execve failed; the child is then exiting and is reaped here.
    if (n > 0) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return {-1, error};
    }
    // Reaping this child is left to the caller.
    return {pid, 0};
}

}  // namespace vdl::platform
