#pragma once
// What the camera benchmarks share: a host that keeps each delivered frame as the camera's
// last frame (as the camera manager does) and counts it, and drives the kick's sweep; and
// testsrc2 pictures as ffmpeg's motion-JPEG encoder makes them.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QByteArray>
#include <QProcess>
#include <QString>

#include "engine/camera/camerahost.h"
#include "engine/camera/twebcam.h"
#include "engine/settings/tmaincontext.h"
#include "engine/supervision/camerasupervision.h"

namespace vdl::bench {

class BenchHost : public vdl::engine::CameraHost, public vdl::engine::CameraThreadsControl {
  public:
    vdl::engine::tmaincontext& Context() override { return context; }
    vdl::engine::ProxySettings Proxy() const override { return {}; }
    void JpegFrameArrived(const vdl::engine::CameraFrame& frame) override {
        cameras[static_cast<std::size_t>(frame.index)]->SetLastFrame(frame.bytes);
        ++frames[static_cast<std::size_t>(frame.index)];
    }
    void BitmapFrameArrived(const vdl::engine::CameraFrame&) override {}
    void CameraStatusChanged(int, int) override {}
    std::span<const std::string> ModelNamesLower() const override { return {}; }
    bool ModelHasPtz(std::size_t) const override { return false; }

    void ResumeSuspendedThreads() override {
        for (auto& c : cameras) c->ResumeSuspendedThreads();
    }
    int RunningCount() const override { return static_cast<int>(cameras.size()); }

    std::int64_t TotalFrames() const {
        std::int64_t n = 0;
        for (auto f : frames) n += f;
        return n;
    }
    bool AllDelivered() const {
        return std::all_of(frames.begin(), frames.end(), [](auto f) { return f > 0; });
    }

    vdl::engine::tmaincontext context;
    std::vector<std::unique_ptr<vdl::engine::twebcam>> cameras;
    std::vector<std::int64_t> frames;  // main thread
};

// Twenty testsrc2 pictures of the given size ("640x480"), cut from one ffmpeg run; empty when
// ffmpeg fails.
inline std::vector<std::vector<std::uint8_t>> TestPictures(const QString& size) {
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                       "testsrc2=size=" + size + ":rate=10", "-frames:v", "20", "-f", "mjpeg",
                       "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    const QByteArray all = p.readAllStandardOutput();
    std::vector<std::vector<std::uint8_t>> out;
    const auto* b = reinterpret_cast<const std::uint8_t*>(all.constData());
    const auto n = static_cast<std::size_t>(all.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (b[i] == 0xFF && b[i + 1] == 0xD9) {
            out.emplace_back(b + start, b + i + 2);
            start = i + 2;
            ++i;
        }
    }
    return out;
}

}  // namespace vdl::bench
