#pragma once
// A test peer written in Python (testing/*.py), run with /usr/bin/python3 (Debian's modules,
// aiosmtpd and pyftpdlib among them, belong to it). The script prints "PORT <n>" once it
// accepts connections on 127.0.0.1; the peer is killed and reaped when the object goes.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace vdl::testing {

class PythonPeer {
  public:
    // script: a path, or a file name under testing/ of the source folder ($VDL_SOURCE_DIR). Throws
    // std::runtime_error when the script does not report its port within the time-out.
    PythonPeer(const std::string& script, const std::vector<std::string>& args,
               std::chrono::seconds timeout = std::chrono::seconds(30));
    ~PythonPeer();
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    int Port() const { return port_; }
    // True while the process runs (reaps it when it has ended).
    bool Alive();
    // Waits until the process has ended; false on time-out.
    bool WaitExit(std::chrono::seconds timeout);

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// A TCP listener on 127.0.0.1 that never accepts: connections complete (the kernel answers for
// it) but nothing is ever said, as a server that hangs.
class SilentServer {
  public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int Port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace vdl::testing
