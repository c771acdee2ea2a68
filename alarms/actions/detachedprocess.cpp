#include "alarms/actions/detachedprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace vdl::alarms {
namespace {

// The program to execute: a name with "/" as it is, else the first executable on PATH.
std::string Resolve(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        auto colon = dirs.find(':', start);
        if (colon == std::string::npos) colon = dirs.size();
        const std::string dir = dirs.substr(start, colon - start);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = colon + 1;
    }
    return program;
}

void WriteErrno(int fd, int err) {
    [[maybe_unused]] const auto n = ::write(fd, &err, sizeof err);
}

}  // namespace

ProcessStart StartDetachedProcess(const std::string& program,
                                  const std::vector<std::string>& args) {
    ProcessStart result;
    const std::string file = Resolve(program);
    // Everything the children use is prepared here: between fork and exec only
    // async-signal-safe calls are allowed.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(file.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        result.error = errno;
        return result;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        result.error = errno;
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return result;
    }
    if (child == 0) {
        ::close(pipe_fds[0]);
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            WriteErrno(pipe_fds[1], errno);
            ::_exit(1);
        }
        if (grandchild > 0) ::_exit(0);
        ::setsid();
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(file.c_str(), argv.data());
        WriteErrno(pipe_fds[1], errno);
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes without data when execv succeeded (close-on-exec).
    int err = 0;
    ssize_t n;
    do {
        n = ::read(pipe_fds[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(pipe_fds[0]);
    if (n == static_cast<ssize_t>(sizeof err)) {
        result.error = err;
        return result;
    }
    result.started = true;
    return result;
}

}  // namespace vdl::alarms
