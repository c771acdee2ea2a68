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
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(fd);
    return port;
}

FfmpegMjpegServer::FfmpegMjpegServer(int port, Options options)
    : port_(port), options_(std::move(options)) {
    if (options_.restart) {
        QObject::connect(&process_, &QProcess::finished, [this] {
            if (!stopping_) Start();
        });
    }
    Start();
}

FfmpegMjpegServer::~FfmpegMjpegServer() {
    Kill();
}

bool FfmpegMjpegServer::Start() {
    stopping_ = false;
    EndWithTest(process_);
    const QString source =
        options_.colour.isEmpty()
            ? QString("testsrc2=size=%1:rate=%2").arg(options_.size).arg(options_.rate)
            : QString("color=c=%1:size=%2:rate=%3")
                  .arg(options_.colour, options_.size)
                  .arg(options_.rate);
    process_.start("ffmpeg",
                   {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i", source, "-f",
                    "mpjpeg", "-listen", "1", QString("http://127.0.0.1:%1/").arg(port_)});
    started_ = process_.waitForStarted(10000);
    return started_;
}

void FfmpegMjpegServer::Kill() {
    stopping_ = true;
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
}

}  // namespace vdl::testing
