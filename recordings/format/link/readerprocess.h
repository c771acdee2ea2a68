#pragma once
// The reader program's process as the station sees it: started with an argument list (never
// through a shell) and always reaped. The program ends by itself once its link is closed;
// a program that has not ended within a grace period is killed, so no child is left behind.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vdl::rec {

class ReaderProcess {
  public:
    ReaderProcess() = default;
    ~ReaderProcess() { Reap(std::chrono::milliseconds(2000)); }
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    // Throws VdlError "Process create failed with error : <errno>".
    void Start(const std::filesystem::path& program, const std::vector<std::string>& args);
    // True once the process has ended (it is reaped then).
    bool Exited();
    // Waits up to grace for the process to end, then kills it; returns when it is reaped.
    void Reap(std::chrono::milliseconds grace);
    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

}  // namespace vdl::rec
