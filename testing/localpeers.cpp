/*
 * Finds a loopback port and keeps an ffmpeg picture server running on a given one. Start and the
 * watcher thread both launch ffmpeg through StartLocked, which expects mutex_ to be held, since
 * that lock guards the process and the flags. Kill sets a flag that holds the watcher back until
 * the next Start.
 */
#include "testing/localpeers.h"
#include "testing/peerprocess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vdl::testing {

int FreeLocalPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    // The port in the address is still zero, so the kernel picks a free one and getsockname tells
    // which. Any failure leaves the result at 0.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(fd);
    return port;
}

FfmpegMjpegServer::FfmpegMjpegServer(int port, Options options)
    : port_(port), options_(std::move(options)) {
    // The first launch comes before the watcher exists, so the two cannot compete for it.
    Start();
    if (options_.restart) watcher_ = std::thread([this] { Watch(); });
}

FfmpegMjpegServer::~FfmpegMjpegServer() {
    {
        std::lock_guard lock(mutex_);
        // Set before Kill wakes the watcher, so that its loop ends. The lock is released before
        // the join because the watcher needs it to leave its wait.
        closing_ = true;
    }
    Kill();
    if (watcher_.joinable()) watcher_.join();
}

bool FfmpegMjpegServer::Start() {
    std::lock_guard lock(mutex_);
    stopping_ = false;
    return StartLocked();
}

bool FfmpegMjpegServer::StartLocked() {
    const std::string rate = std::to_string(options_.rate);
    // The scene goes first, then the colour, then the test pattern; the defaults give
    // "testsrc2=size=320x240:rate=10".
    const std::string source =
        !options_.scene.empty()   ? options_.scene
        : options_.colour.empty() ? "testsrc2=size=" + options_.size + ":rate=" + rate
                                  : "color=c=" + options_.colour + ":size=" + options_.size +
                                        ":rate=" + rate;
    started_ = process_.Start(
        "ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i", source,
                   "-f", "mpjpeg", "-listen", "1",
                   "http://127.0.0.1:" + std::to_string(port_) + "/"});
    return started_;
}

bool FfmpegMjpegServer::Started() const {
    std::lock_guard lock(mutex_);
    return started_;
}

void FfmpegMjpegServer::Watch() {
    std::unique_lock lock(mutex_);
    // The watcher ends with the object; a Kill only pauses it until the next Start.
    while (!closing_) {
        // Nothing signals the end of ffmpeg, so it is polled every 50 ms. The wait gives up the
        // mutex, which lets Kill and Start in, and the flags are therefore read again afterwards.
        wake_.wait_for(lock, std::chrono::milliseconds(50));
        if (!closing_ && !stopping_ && !process_.Running()) StartLocked();
    }
}

void FfmpegMjpegServer::Kill() {
    {
        std::lock_guard lock(mutex_);
        // Set under the same lock as the kill, so the watcher cannot see a dead process and
        // restart it in between.
        stopping_ = true;
        process_.Kill();
    }
    wake_.notify_all();
}

}  // namespace vdl::testing
