#include "recordings/format/link/readerprocess.h"

#include <cerrno>
#include <csignal>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "platform/error.h"

extern char** environ;

namespace vdl::rec {

void ReaderProcess::Start(const std::filesystem::path& program,
                          const std::vector<std::string>& args) {
    Reap(std::chrono::milliseconds(0));
    std::vector<std::string> all;
    all.push_back(program.string());
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // glibc's posix_spawn reports a program that cannot be run (ENOENT, EACCES) here.
    const int err = ::posix_spawn(&pid, all[0].c_str(), nullptr, nullptr, argv.data(), environ);
    if (err != 0) {
        throw platform::VdlError("Process create failed with error : " + std::to_string(err));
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
