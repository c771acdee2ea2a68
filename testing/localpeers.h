#pragma once
// Real peers on this machine for the tests: a free loopback port, and ffmpeg's own
// motion-JPEG server of its moving test picture.
#include <QProcess>
#include <QString>

namespace vdl::testing {

// A port on 127.0.0.1 that nothing listens on right now.
int FreeLocalPort();

// `ffmpeg -re -f lavfi -i testsrc2 -f mpjpeg -listen 1 http://127.0.0.1:<port>/`. ffmpeg serves
// one client and then ends; with restart it is started again whenever it has ended (its Qt
// signal needs the test's event loop), so a camera that reconnects finds a server again.
class FfmpegMjpegServer {
  public:
    struct Options {
        QString size = "320x240";
        int rate = 10;
        bool restart = false;
        // A solid picture of this colour ("0x20C060") instead of the moving test pattern.
        QString colour;
    };

    explicit FfmpegMjpegServer(int port) : FfmpegMjpegServer(port, Options{}) {}
    FfmpegMjpegServer(int port, Options options);
    ~FfmpegMjpegServer();
    FfmpegMjpegServer(const FfmpegMjpegServer&) = delete;
    FfmpegMjpegServer& operator=(const FfmpegMjpegServer&) = delete;

    // Starts ffmpeg (again); false when it could not be started.
    bool Start();
    // Ends ffmpeg and waits for it; it is not restarted.
    void Kill();
    bool Started() const { return started_; }

  private:
    int port_;
    Options options_;
    bool stopping_ = false;
    bool started_ = false;
    QProcess process_;
};

}  // namespace vdl::testing
