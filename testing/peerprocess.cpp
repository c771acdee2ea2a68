#include "testing/peerprocess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>
#include <stdexcept>

extern char** environ;

namespace vdl::testing {
namespace {

// In the child, before exec: die with the parent, also when it died before this line ran.
void DieWithParent(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
}

}  // namespace

void EndWithTest(QProcess& process) {
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] { DieWithParent(parent); });
}

pid_t SpawnEndingWithTest(const std::vector<std::string>& argv, int stdout_fd) {
    if (argv.empty()) throw std::runtime_error("no program to start");
    // Everything the child needs is made before the fork: after it only async-signal-safe calls.
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("cannot start " + argv[0]);
    if (pid == 0) {
        DieWithParent(parent);
        if (::dup2(stdout_fd, 1) < 0) ::_exit(127);
        ::execve(args[0], args.data(), environ);
        ::_exit(127);
    }
    return pid;
}

}  // namespace vdl::testing
