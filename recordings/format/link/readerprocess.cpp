#include "recordings/format/link/readerprocess.h"

#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/error.h"

extern char** environ;

namespace vdl::rec {

namespace {

[[noreturn]] void Fail(int error) {
    throw platform::VdlError("Process create failed with error : " + std::to_string(error));
}

}  // namespace

void ReaderProcess::Start(const std::filesystem::path& program,
                          const std::vector<std::string>& args) {
    Reap(std::chrono::milliseconds(0));
    // Everything the child uses is made before the fork: between fork and exec only
    // async-signal-safe calls are allowed. Plain fork (not posix_spawn's vfork-like clone,
    // which shares this process's memory while the child runs) keeps the station's threads
    // and locks as they are, and ThreadSanitizer follows it.
    std::vector<std::string> all;
    all.push_back(program.string());
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    char** const env = environ;

    // A close-on-exec pipe carries exec's errno back: it closes empty once the program runs,
    // so a program that cannot be run (ENOENT, EACCES) is reported here.
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) Fail(errno);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execve(argv[0], argv.data(), env);
        const int error = errno;
        [[maybe_unused]] const auto n = ::write(status[1], &error, sizeof error);
        ::_exit(127);
    }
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
    if (pid < 0) Fail(fork_error);
    if (n > 0) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        Fail(error);
    }
    pid_ = pid;
}

bool ReaderProcess::Exited() {
    if (pid_ <= 0) return true;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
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
