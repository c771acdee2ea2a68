#pragma once
// Real peers on this machine for the tests: a free loopback port, and ffmpeg's own
// motion-JPEG server of its moving test picture.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "testing/peerprocess.h"

namespace vdl::testing {

// A port on 127.0.0.1 that nothing listens on right now.
int FreeLocalPort();

// `ffmpeg -re -f lavfi -i testsrc2 -f mpjpeg -listen 1 http://127.0.0.1:<port>/`. ffmpeg serves
// one client and then ends; with restart a watching thread starts it again whenever it has
// ended, so a camera that reconnects finds a server again.
class FfmpegMjpegServer {
  public:
    struct Options {
        std::string size = "320x240";
        int rate = 10;
        bool restart = false;
        // A solid picture of this colour ("0x20C060") instead of the moving test pattern.
        std::string colour;
        // A lavfi filter graph of the test's own making instead of either (its size and rate
        // are its own; the two fields above are then not used).
        std::string scene;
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
    bool Started() const;

  private:
    bool StartLocked();
    void Watch();

    int port_;
    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool closing_ = false;
    bool started_ = false;
    PeerProcess process_;
    std::thread watcher_;
};

}  // namespace vdl::testing
