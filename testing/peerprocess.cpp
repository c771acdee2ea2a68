/*
 * Starts child programs, collects their output through a pipe and reaps them. Start resolves the
 * program, builds its environment and forks; afterwards Running and Kill are where the child is
 * waited for, and both hand the status to Reaped. Output moves only when a waiting method calls
 * ReadOutput, which appends to out_, so Printed shows nothing new between such calls. The object
 * has no lock of its own, so callers on several threads must serialize their calls.
 */
#include "testing/peerprocess.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "platform/forkexec.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace vdl::testing {
namespace {

// The full path of program: itself when it holds a slash, else the first executable of that
// name in $PATH; empty when there is none.
std::string FindProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = dirs.find(':');
        // Without a further colon the count is npos, which takes the whole rest as the last entry.
        std::string dir(dirs.substr(0, colon));
        // An empty $PATH entry means the current directory, as between the colons of
        // "/usr/bin::/bin".
        if (dir.empty()) dir = ".";
        const std::string full = dir + "/" + program;
        if (::access(full.c_str(), X_OK) == 0) return full;
        if (colon == std::string_view::npos) return {};
        dirs.remove_prefix(colon + 1);
    }
}

// The test's environment with `overrides` ("NAME=VALUE") put over it.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        // The name keeps its '=', so an override of "PATH=" does not also replace "PATHEXT=".
        const auto name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& o : overrides) replaced = replaced || o.starts_with(name);
        if (!replaced) env.emplace_back(entry);
    }
    // A later override of the same name wins: the C library's getenv takes the first one.
    for (std::size_t i = 0; i < overrides.size(); ++i) {
        const std::string_view name =
            std::string_view(overrides[i]).substr(0, overrides[i].find('=') + 1);
        // With "A=1" and "A=2" in the overrides, the first is skipped here and the child gets only
        // "A=2".
        bool later = false;
        for (std::size_t j = i + 1; j < overrides.size(); ++j)
            later = later || overrides[j].starts_with(name);
        if (!later) env.push_back(overrides[i]);
    }
    return env;
}

// The array ends with the null that exec expects. The pointers lead into `texts`, which must
// outlive them and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Forks and execs args[0] with envp, dying with the test; stdout_fd and stderr_fd (when not -1)
// become the child's standard output and error. -1 when the fork or the exec failed.
pid_t ForkExec(std::vector<std::string> argv, std::vector<std::string> envp, int stdout_fd,
               int stderr_fd) {
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> env = Pointers(envp);
    return platform::ForkExec(args.data(), env.data(),
                              {.stdout_fd = stdout_fd, .stderr_fd = stderr_fd,
                               .die_with_parent = true})
        .pid;
}

}  // namespace

pid_t SpawnEndingWithTest(const std::vector<std::string>& argv, int stdout_fd) {
    if (argv.empty()) throw std::runtime_error("no program to start");
    const pid_t pid = ForkExec(argv, ChildEnvironment({}), stdout_fd, -1);
    if (pid < 0) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

PeerProcess::PeerProcess(const std::string& program, const std::vector<std::string>& args,
                         Options options) {
    Start(program, args, std::move(options));
}

PeerProcess::~PeerProcess() {
    Kill();
}

bool PeerProcess::Start(const std::string& program, const std::vector<std::string>& args,
                        Options options) {
    // A child from an earlier Start is ended and reaped first, since its pid is about to be
    // overwritten. The old output and exit status are dropped too, even if this start then fails.
    Kill();
    CloseOutput();
    started_ = false;
    exited_ = false;
    exit_code_ = -1;
    out_.clear();
    const std::string path = FindProgram(program);
    if (path.empty()) return false;
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    int pipe_fds[2] = {-1, -1};
    // With kInherit no pipe is made and both ends stay -1, which ForkExec takes as "leave the
    // stream alone". O_CLOEXEC keeps the ends out of other programs the test starts; a write end
    // held there would delay the end of the output.
    if (options.output != Output::kInherit && ::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    const int write_end = pipe_fds[1];
    pid_ = ForkExec(std::move(argv), ChildEnvironment(options.environment), write_end,
                    options.output == Output::kMerged ? write_end : -1);
    // The child has its own copy. If this one stayed open, reading would never reach the end of
    // the output.
    if (write_end >= 0) ::close(write_end);
    out_fd_ = pipe_fds[0];
    if (pid_ < 0) CloseOutput();
    started_ = pid_ > 0;
    return started_;
}

void PeerProcess::Reaped(int status) {
    // Once reaped, the number may go to another process, so it must not be signalled or waited for
    // again.
    pid_ = -1;
    exited_ = WIFEXITED(status);
    exit_code_ = exited_ ? WEXITSTATUS(status) : -1;
}

bool PeerProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // WNOHANG gives 0 while the child still runs, and its pid once it has ended and been reaped by
    // this call.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        Reaped(status);
        return false;
    }
    return true;
}

bool PeerProcess::WaitFinished(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Running()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Reading goes on while waiting, because a child blocked on a full pipe would never end.
        // The sleep replaces the pause in poll when there is no pipe or it has closed.
        if (out_fd_ < 0 || !ReadOutput(std::chrono::milliseconds(20)))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    while (out_fd_ >= 0 && ReadOutput(std::chrono::milliseconds(0))) {
    }
    return true;
}

void PeerProcess::Kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        // A signal can interrupt the wait; giving up then would leave the child unreaped.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        Reaped(status);
    }
    // Output not yet read is lost here, while text already in out_ stays available.
    CloseOutput();
}

bool PeerProcess::Signal(int signal) {
    // Running comes first because it reaps an ended child and clears pid_, so the signal cannot
    // reach a reused pid.
    return Running() && ::kill(pid_, signal) == 0;
}

bool PeerProcess::ReadOutput(std::chrono::milliseconds wait) {
    if (out_fd_ < 0) return false;
    pollfd p{out_fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
    // True means the pipe is still usable, not that something arrived: a time-out and an
    // interrupted poll count as true.
    if (ready <= 0) return ready == 0 || errno == EINTR;
    char buf[4096];
    const ssize_t n = ::read(out_fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) {
        CloseOutput();
        return false;
    }
    out_.append(buf, static_cast<std::size_t>(n));
    return true;
}

void PeerProcess::CloseOutput() {
    if (out_fd_ >= 0) ::close(out_fd_);
    out_fd_ = -1;
}

bool PeerProcess::WaitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The whole text is searched each time, so a match split over two reads is found. Output that
    // already holds the text succeeds even with a timeout of zero.
    while (out_.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (!ReadOutput(std::chrono::milliseconds(50))) return out_.find(text) != std::string::npos;
    }
    return true;
}

const std::string& PeerProcess::ReadAll(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Reads until the pipe closes or the time is up.
    while (out_fd_ >= 0 && std::chrono::steady_clock::now() < deadline) {
        ReadOutput(std::chrono::milliseconds(50));
    }
    // A closed pipe does not prove that the child has ended, so the time left goes to waiting for
    // it: 58 s if the pipe closed after 2 of 60. The maximum keeps an overrun from giving a
    // negative wait. On a time-out the child is left running and the text so far is returned.
    WaitFinished(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::max(deadline - std::chrono::steady_clock::now(),
                 std::chrono::steady_clock::duration::zero())));
    return out_;
}

}  // namespace vdl::testing
