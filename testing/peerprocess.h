#pragma once
// Peer programs the tests start (servers, ffmpeg, Xvfb, the station itself) end with the test
// process: a test that crashes or is killed by its time-out leaves no server behind, and none
// keeps CTest's output pipe open so that CTest waits for it until its own time-out.
//
// They start with plain fork and exec. QProcess (like posix_spawn) starts children with
// clone(CLONE_VM|CLONE_VFORK), which ThreadSanitizer cannot follow: it reports races in every
// test that starts one.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::testing {

// Starts argv[0] (a full path) with `stdout_fd` as its standard output; the child gets SIGKILL
// when the test process ends. Throws std::runtime_error when it cannot start.
pid_t SpawnEndingWithTest(const std::vector<std::string>& argv, int stdout_fd);

enum class PeerOutput {
    kInherit,  // the test's own standard output and error
    kCapture,  // standard output read by the test, standard error the test's
    kMerged,   // standard output and error both read by the test
};

struct PeerOptions {
    PeerOutput output = PeerOutput::kInherit;
    // "NAME=VALUE" entries set in the child's environment over the test's own.
    std::vector<std::string> environment;
};

// A peer program, started with fork and exec, that gets SIGKILL when the test process ends and
// is killed and reaped when the object goes.
class PeerProcess {
  public:
    using Output = PeerOutput;
    using Options = PeerOptions;

    PeerProcess() = default;
    // Starts at once; Started() tells whether it did.
    PeerProcess(const std::string& program, const std::vector<std::string>& args,
                Options options = {});
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // program: a full path, or a name looked up in $PATH. False when it is not found or its
    // exec failed; a program that runs and fails later has started.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               Options options = {});
    bool Started() const { return started_; }
    pid_t Pid() const { return pid_; }

    // True while the child runs (reaps it once it has ended).
    bool Running();
    // Waits until the child has ended, reading its output meanwhile; false on time-out.
    bool WaitFinished(std::chrono::milliseconds timeout);
    // SIGKILL, then reaps the child.
    void Kill();
    // Sends `signal` to a running child.
    bool Signal(int signal);

    // After the child ended: its exit status, when it exited rather than died of a signal.
    bool ExitedNormally() const { return exited_; }
    int ExitCode() const { return exit_code_; }

    // Waits until the captured output holds `text` (true), or the child ended or the time
    // passed without it (false).
    bool WaitForOutput(std::string_view text, std::chrono::milliseconds timeout);
    // The captured output so far.
    const std::string& Printed() const { return out_; }
    // Waits until the child ends (at most `timeout`) and returns all it wrote.
    const std::string& ReadAll(std::chrono::milliseconds timeout = std::chrono::seconds(60));

  private:
    // Reads what the output pipe holds, waiting at most `wait`; false once it reached its end.
    bool ReadOutput(std::chrono::milliseconds wait);
    void Reaped(int status);
    void CloseOutput();

    pid_t pid_ = -1;
    int out_fd_ = -1;
    bool started_ = false;
    bool exited_ = false;
    int exit_code_ = -1;
    std::string out_;
};

}  // namespace vdl::testing
