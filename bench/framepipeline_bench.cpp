// The frame road per frame: the analysis runs on a camera thread, the delivery (frame event,
// recording, lastpic.jpg) on the main thread. Here both run on one thread, so the time is the
// whole road for one 640x480 frame; the mode shows what the recording and the comparison add.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "bench/tempfolder.h"
#include "engine/camera/camerahost.h"
#include "engine/camera/framepipeline.h"
#include "engine/settings/tmaincontext.h"
#include "engine/camera/twebcam.h"
#include "engine/camera/twebcamsettings.h"
#include "platform/jpeg.h"
#include "testing/fakeclock.h"
#include "testing/idlethread.h"
#include "testing/inlinepipelinethread.h"

namespace {

namespace fs = std::filesystem;
using namespace vdl::engine;

class BenchHost : public CameraHost {
  public:
    tmaincontext& Context() override { return context; }
    ProxySettings Proxy() const override { return {}; }
    void JpegFrameArrived(const CameraFrame& frame) override { camera->SetLastFrame(frame.bytes); }
    void BitmapFrameArrived(const CameraFrame& frame) override {
        camera->SetLastFrame(frame.bytes);
    }
    void CameraStatusChanged(int, int) override {}
    std::span<const std::string> ModelNamesLower() const override { return {}; }
    bool ModelHasPtz(std::size_t) const override { return false; }
    tmaincontext context;
    twebcam* camera = nullptr;
};

std::vector<std::uint8_t> Scene(int variant) {
    QImage img(640, 480, QImage::Format_BGR888);
    for (int y = 0; y < img.height(); ++y) {
        std::uint8_t* p = img.scanLine(y);
        for (int x = 0; x < img.width() * 3; ++x)
            p[x] = static_cast<std::uint8_t>((x * 7 + y * 3 + variant) & 0xFF);
    }
    return vdl::platform::EncodeJpeg(img, 80);
}

void BM_JpegRoad(benchmark::State& state) {
    const vdl::bench::TempFolder dir("vdl-road-bench");
    vdl::bench::StationHomeIn(dir.path());
    {
        vdl::testing::FakeClock clock;
        BenchHost host;
        twebcamsettings rec = twebcamsettings::DefaultSettings("Bench");
        rec.SetPostAlarmSeconds(10);
        auto camera = twebcam::CreateFromRecord(host, vdl::testing::IdleThreads(), rec, 0, 0,
                                                dir.path().string(), clock);
        host.camera = camera.get();
        camera->Start(static_cast<int>(state.range(0)));
        vdl::testing::InlinePipelineThread thread;
        FramePipeline road(*camera, thread, false);
        const std::vector<std::uint8_t> frames[2] = {Scene(0), Scene(1)};
        int n = 0;
        for (auto _ : state) {
            std::vector<std::uint8_t> frame = frames[n++ & 1];
            road.AnalyseJpegFrame(frame);
        }
        camera->Stop();
    }
}
// 255 monitor only, 0 record every frame, 254 compare and record on motion.
BENCHMARK(BM_JpegRoad)->Arg(255)->Arg(0)->Arg(254)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
