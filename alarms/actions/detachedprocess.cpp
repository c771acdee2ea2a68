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

// The watcher's one report: two ints, written at once (far below PIPE_BUF, so never split).
void Report(int fd, ProcessEnd::Kind kind, int value) {
    const int words[2] = {static_cast<int>(kind), value};
    [[maybe_unused]] const auto n = ::write(fd, words, sizeof words);
}

std::vector<char*> Argv(const std::string& file, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(file.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

void ExecWithPlainSignals(const std::string& file, char* const argv[]) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(file.c_str(), argv);
}

// The watcher (a grandchild of the station, so init's): runs the program as its own child,
// waits for its end and reports it. Only async-signal-safe calls from here on.
[[noreturn]] void Watch(const std::string& file, char* const argv[], int report_fd) {
    ::setsid();
    int exec_fds[2];
    if (::pipe2(exec_fds, O_CLOEXEC) != 0) {
        Report(report_fd, ProcessEnd::Kind::kNotRun, errno);
        ::_exit(1);
    }
    const pid_t program = ::fork();
    if (program < 0) {
        Report(report_fd, ProcessEnd::Kind::kNotRun, errno);
        ::_exit(1);
    }
    if (program == 0) {
        ::close(exec_fds[0]);
        ::close(report_fd);
        ExecWithPlainSignals(file, argv);
        WriteErrno(exec_fds[1], errno);
        ::_exit(127);
    }
    ::close(exec_fds[1]);
    int err = 0;
    ssize_t n;
    do {
        n = ::read(exec_fds[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    int status = 0;
    while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof err))
        Report(report_fd, ProcessEnd::Kind::kNotRun, err);
    else if (WIFEXITED(status))
        Report(report_fd, ProcessEnd::Kind::kExited, WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        Report(report_fd, ProcessEnd::Kind::kSignalled, WTERMSIG(status));
    ::_exit(0);
}

void ReportNotRun(int fd, int err) {
    Report(fd, ProcessEnd::Kind::kNotRun, err);
}

enum class ForkSide { kCaller, kGrandchild, kFailed };

// Opens a close-on-exec pipe and forks a grandchild that belongs to init: the intermediate
// child exits at once and is reaped here. The grandchild goes on with kGrandchild and only the
// pipe's write end; the caller with kCaller and only its read end, or kFailed with errno in
// `error` and no pipe. A failed second fork is told through `report_failure` on the pipe.
ForkSide ForkGrandchild(int pipe_fds[2], void (*report_failure)(int fd, int err), int& error) {
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        error = errno;
        return ForkSide::kFailed;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        error = errno;
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return ForkSide::kFailed;
    }
    if (child == 0) {
        ::close(pipe_fds[0]);
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            report_failure(pipe_fds[1], errno);
            ::_exit(1);
        }
        if (grandchild > 0) ::_exit(0);
        return ForkSide::kGrandchild;
    }
    ::close(pipe_fds[1]);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return ForkSide::kCaller;
}

}  // namespace

ProcessStart StartDetachedProcess(const std::string& program,
                                  const std::vector<std::string>& args) {
    ProcessStart result;
    const std::string file = Resolve(program);
    // Everything the children use is prepared here: between fork and exec only
    // async-signal-safe calls are allowed.
    const std::vector<char*> argv = Argv(file, args);
    int pipe_fds[2];
    switch (ForkGrandchild(pipe_fds, WriteErrno, result.error)) {
        case ForkSide::kFailed:
            return result;
        case ForkSide::kGrandchild:
            ::setsid();
            ExecWithPlainSignals(file, argv.data());
            WriteErrno(pipe_fds[1], errno);
            ::_exit(127);
        case ForkSide::kCaller:
            break;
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

WatchedStart StartWatchedProcess(const std::string& program,
                                 const std::vector<std::string>& args) {
    WatchedStart result;
    const std::string file = Resolve(program);
    const std::vector<char*> argv = Argv(file, args);
    int end_fds[2];
    switch (ForkGrandchild(end_fds, ReportNotRun, result.error)) {
        case ForkSide::kFailed:
            return result;
        case ForkSide::kGrandchild:
            Watch(file, argv.data(), end_fds[1]);
        case ForkSide::kCaller:
            break;
    }
    ::fcntl(end_fds[0], F_SETFL, ::fcntl(end_fds[0], F_GETFL) | O_NONBLOCK);
    result.end_fd = end_fds[0];
    return result;
}

CapturedStart StartCapturedProcess(const std::string& program,
                                   const std::vector<std::string>& args) {
    CapturedStart result;
    const std::string file = Resolve(program);
    const std::vector<char*> argv = Argv(file, args);
    int out_fds[2];
    // A failed second fork writes nothing: no output.
    switch (ForkGrandchild(out_fds, [](int, int) {}, result.error)) {
        case ForkSide::kFailed:
            return result;
        case ForkSide::kGrandchild:
            ::setsid();
            // dup2 leaves the copy open across exec; the original closes there.
            if (::dup2(out_fds[1], STDOUT_FILENO) < 0) ::_exit(127);
            ExecWithPlainSignals(file, argv.data());
            ::_exit(127);
        case ForkSide::kCaller:
            break;
    }
    ::fcntl(out_fds[0], F_SETFL, ::fcntl(out_fds[0], F_GETFL) | O_NONBLOCK);
    result.out_fd = out_fds[0];
    return result;
}

std::optional<ProcessEnd> ReadProcessEnd(int end_fd) {
    int words[2] = {0, 0};
    ssize_t n;
    do {
        n = ::read(end_fd, words, sizeof words);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof words)) return std::nullopt;
    if (words[0] < 0 || words[0] > static_cast<int>(ProcessEnd::Kind::kSignalled))
        return std::nullopt;
    ProcessEnd end;
    end.kind = static_cast<ProcessEnd::Kind>(words[0]);
    end.value = words[1];
    return end;
}

}  // namespace vdl::alarms
