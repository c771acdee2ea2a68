// Main-thread time per delivered frame in FrameArrived: a 1080p frame of the current camera
// shown at fit in the live view (header read, one scaled decode, the picture control's state),
// and a frame of another camera (only the thumbnail throttle). Painting happens later in the
// paint event and is not part of the frame's delivery.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "bench/benchmain.h"
#include "bench/jpegframe.h"
#include "engine/manager/twebcammanager.h"
#include "engine/manager/webcamsdef.h"
#include "platform/thread/mainthread.h"
#include "testing/idlethread.h"
#include "ui/grid/cameragrid.h"
#include "ui/liveview/liveframerouter.h"
#include "ui/liveview/liveview.h"

namespace {

using namespace vdl;

// Distinct frames, so every delivery decodes as a real camera's would.
std::vector<engine::CameraFrame> Frames(int index, int count) {
    std::vector<engine::CameraFrame> frames;
    for (int i = 0; i < count; ++i) {
        QImage image(1920, 1080, QImage::Format_BGR888);
        image.fill(QColor(40 + i * 20, 90, 160));
        QPainter(&image).fillRect(100 * i, 200, 300, 300, Qt::white);
        frames.push_back(bench::JpegFrame(index, image));
    }
    return frames;
}

struct Station {
    Station() {
        char tmpl[] = "/tmp/vdl-framearrived-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("VARDOLIN_HOME", (dir + "/home").c_str(), 1);
        const std::filesystem::path base = dir + "/kamerat";
        std::filesystem::create_directories(base);
        for (const char* name : {"Piha", "Halli"}) {
            (void)engine::WebcamsDef(base / "webcams.def")
                .Append(engine::twebcamsettings::DefaultSettings(name));
        }
        manager = std::make_unique<engine::twebcammanager>(
            context, base.string(), context.Extra1, context.Config, vdl::testing::IdleThreads());
        manager->LoadCameras();
        for (int i = 0; i < manager->Count(); ++i) manager->SetGridPosition(i + 1, i);
        live = std::make_unique<ui::LiveView>(context, *manager);
        live->resize(1280, 800);
        live->show();
        grid = std::make_unique<ui::CameraGrid>(context, *manager);
        grid->SizeThumbnailRows();
        router = std::make_unique<ui::LiveFrameRouter>(context, *manager);
        router->SetLiveView(live.get());
        router->SetCameraGrid(grid.get());
        context.CurrentCamera = 1;
    }
    ~Station() {
        router.reset();
        grid.reset();
        live.reset();
        manager.reset();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    engine::tmaincontext context;
    std::unique_ptr<engine::twebcammanager> manager;
    std::unique_ptr<ui::LiveView> live;
    std::unique_ptr<ui::CameraGrid> grid;
    std::unique_ptr<ui::LiveFrameRouter> router;
};

void BM_CurrentCamera1080pFit(benchmark::State& state) {
    Station station;
    const auto frames = Frames(0, 4);
    size_t i = 0;
    for (auto _ : state) station.router->FrameArrived(frames[i++ % frames.size()]);
    state.SetLabel("decodes " + std::to_string(station.live->Decoded().DecodeCount()));
}
BENCHMARK(BM_CurrentCamera1080pFit)->Unit(benchmark::kMicrosecond);

void BM_OtherCamera1080p(benchmark::State& state) {
    Station station;
    const auto frames = Frames(1, 4);
    size_t i = 0;
    for (auto _ : state) station.router->FrameArrived(frames[i++ % frames.size()]);
}
BENCHMARK(BM_OtherCamera1080p)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return vdl::bench::RunBenchmarks(argc, argv);
}
