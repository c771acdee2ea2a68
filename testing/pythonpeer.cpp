/*
 * Runs a Python script as a network peer and offers a listener that stays silent. The PythonPeer
 * constructor blocks until the script has printed its port, so a constructed peer has one to
 * connect to. Alive, WaitExit and the destructor share pid_, which goes to -1 once the child is
 * reaped. SilentServer needs no process: its listening socket is enough.
 */
#include "testing/pythonpeer.h"

#include "testing/peerprocess.h"
#include "testing/sourcedir.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace vdl::testing {

PythonPeer::PythonPeer(const std::string& script, const std::vector<std::string>& args,
                       std::chrono::seconds timeout) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const std::string path =
        script.find('/') != std::string::npos ? script : SourceDir() + "/testing/" + script;
    // -u turns off Python's output buffering; otherwise the port line could sit in the script's
    // buffer, as its output is a pipe.
    std::vector<std::string> argv_s = {"/usr/bin/python3", "-u", path};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    try {
        pid_ = SpawnEndingWithTest(argv_s, out[1]);
    } catch (...) {
        ::close(out[1]);
        ::close(out[0]);
        throw;
    }
    ::close(out[1]);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (port_ == 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // Waits in steps of 100 ms so that the deadline is checked even when the script prints
        // nothing.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        // The script closed its output, usually by ending, before it reported a port.
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        const auto at = text.find("PORT ");
        // The number is read only once its line is complete. If "PORT 54" and "321\n" arrive
        // separately, the first piece alone would give port 54.
        const auto nl = text.find('\n', at == std::string::npos ? 0 : at);
        if (at != std::string::npos && nl != std::string::npos)
            port_ = std::atoi(text.c_str() + at + 5);
    }
    ::close(out[0]);
    // The destructor does not run for an object whose constructor throws, so the child is killed
    // and reaped here. What the script printed goes into the exception's text.
    if (port_ == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("peer " + script + " did not start: " + text);
    }
}

PythonPeer::~PythonPeer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool PythonPeer::Alive() {
    if (pid_ <= 0) return false;
    // This call also reaps the child; clearing pid_ then stops the destructor from killing
    // whatever process has that number later.
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

bool PythonPeer::WaitExit(std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Each pass through Alive reaps the child if it has ended, so no separate wait is needed after
    // success.
    while (Alive()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

SilentServer::SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; the number is read back below.
    a.sin_port = 0;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(fd_, 16) != 0)
        throw std::runtime_error("cannot listen");
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
}

SilentServer::~SilentServer() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vdl::testing
