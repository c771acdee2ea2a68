#pragma once
// Starts a program with an argument list, never through a shell, and leaves nothing behind:
// an intermediate child starts it and exits at once, so the program belongs to init (which
// reaps it) and the station waits neither for it nor for its end. A watched start also tells
// how the program ended, through a pipe the caller reads when it becomes readable.
#include <optional>
#include <string>
#include <vector>

namespace vdl::alarms {

struct ProcessStart {
    bool started = false;
    int error = 0;  // errno of the failed step
};

// program: a path, or a bare name looked up on PATH.
ProcessStart StartDetachedProcess(const std::string& program, const std::vector<std::string>& args);

// How a watched program ended.
struct ProcessEnd {
    enum class Kind { kNotRun, kExited, kSignalled };
    Kind kind = Kind::kNotRun;
    int value = 0;  // errno of the failed start, the exit code or the signal
};

struct WatchedStart {
    int error = 0;    // errno when not even the watch could be set up (end_fd is then -1)
    int end_fd = -1;  // the caller's: readable (non-blocking) once the program has ended
};

// Starts the program detached, with a detached watcher beside it that waits for its end and
// writes one ProcessEnd into the pipe read through end_fd. The caller may close end_fd at any
// time; the program runs on regardless.
WatchedStart StartWatchedProcess(const std::string& program, const std::vector<std::string>& args);

// The report of a readable end_fd; nullopt when the watcher ended without one (killed).
std::optional<ProcessEnd> ReadProcessEnd(int end_fd);

struct CapturedStart {
    int error = 0;    // errno when the start could not be set up (out_fd is then -1)
    int out_fd = -1;  // the caller's: the program's standard output (non-blocking)
};

// Starts the program detached with its standard output into a pipe, for a short query whose
// answer is its output: the caller reads out_fd as it becomes readable until its end (the
// program has ended). A program that cannot be run writes nothing. The caller may close out_fd
// at any time.
CapturedStart StartCapturedProcess(const std::string& program, const std::vector<std::string>& args);

}  // namespace vdl::alarms
