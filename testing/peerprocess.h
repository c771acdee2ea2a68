#pragma once
// Peer programs the tests start (servers, ffmpeg, Xvfb, the station itself) end with the test
// process: a test that crashes or is killed by its time-out leaves no server behind, and none
// keeps CTest's output pipe open so that CTest waits for it until its own time-out.
#include <sys/types.h>

#include <string>
#include <vector>

class QProcess;

namespace vdl::testing {

// The child started by `process` gets SIGKILL when the test process ends.
void EndWithTest(QProcess& process);

// Starts argv[0] (a full path) with `stdout_fd` as its standard output; the child gets SIGKILL
// when the test process ends. Throws std::runtime_error when it cannot start.
pid_t SpawnEndingWithTest(const std::vector<std::string>& argv, int stdout_fd);

}  // namespace vdl::testing
