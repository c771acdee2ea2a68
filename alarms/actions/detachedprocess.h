#pragma once
// Starts a program with an argument list, never through a shell, and leaves nothing behind:
// an intermediate child starts it and exits at once, so the program belongs to init (which
// reaps it) and the station waits neither for it nor for its end.
#include <string>
#include <vector>

namespace vdl::alarms {

struct ProcessStart {
    bool started = false;
    int error = 0;  // errno of the failed step
};

// program: a path, or a bare name looked up on PATH.
ProcessStart StartDetachedProcess(const std::string& program, const std::vector<std::string>& args);

}  // namespace vdl::alarms
