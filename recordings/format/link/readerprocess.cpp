/*
 * Runs one child process at a time and makes sure it is collected with waitpid. Starting stores
 * the child's pid, polling clears it once the child is gone, and reaping polls until a grace
 * period ends and then kills. A pid of -1 means there is nothing to wait for, which makes repeated
 * calls harmless.
 */
#include "recordings/format/link/readerprocess.h"

#include <cerrno>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/error.h"
#include "platform/forkexec.h"

extern char** environ;

namespace vdl::rec {

namespace {

[[noreturn]] void Fail(int error) {
    throw platform::VdlError("Process create failed with error : " + std::to_string(error));
}

}  // namespace

void ReaderProcess::Start(const std::filesystem::path& program,
                          const std::vector<std::string>& args) {
    // With no grace a previous child still running is killed at once, so its pid is not lost.
    Reap(std::chrono::milliseconds(0));
    // Everything the child uses is made before the fork: between fork and exec only
    // async-signal-safe calls are allowed.
    std::vector<std::string> all;
    all.push_back(program.string());
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, which must not change from here until the fork.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto started = platform::ForkExec(argv.data(), environ, {});
    if (started.pid < 0) Fail(started.error);
    pid_ = started.pid;
}

bool ReaderProcess::Exited() {
    if (pid_ <= 0) return true;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // ECHILD means there is no such child left to collect, so it counts as ended. Clearing the pid
    // keeps a later kill from hitting an unrelated process.
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        pid_ = -1;
        return true;
    }
    return false;
}

void ReaderProcess::Reap(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return;
    const auto until = std::chrono::steady_clock::now() + grace;
    while (!Exited()) {
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace vdl::rec
