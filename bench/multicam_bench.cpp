// Main-thread time per delivered frame with the multi-camera page showing a 10 x 10 grid of 100
// cameras and 8 display windows open (each a 4 x 4 grid of its own cameras), beside the
// thumbnail-only path (the "Kuva" page, a frame of a camera that is not the current one). At
// 10 frames a second from each of 100 cameras the main thread gets 1000 frames a second, so
// the figure in µs times 1000 is the main thread's share of each second. Each delivery is
// followed by the repaint it caused (offscreen), which is where a cell's cost lands.
#include <benchmark/benchmark.h>

#include <stdlib.h>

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
#include "testing/idlethread.h"
#include "ui/grid/cameragrid.h"
#include "ui/liveview/liveframerouter.h"
#include "ui/liveview/liveview.h"
#include "ui/multicam/displaywindows.h"
#include "ui/multicam/multicampage.h"

namespace {

using namespace vdl;

constexpr int kCameras = 100;

// Two distinct VGA frames per camera, so every delivery decodes as a real camera's would.
std::vector<engine::CameraFrame> Frames() {
    std::vector<engine::CameraFrame> frames;
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < kCameras; ++n) {
            QImage image(640, 480, QImage::Format_BGR888);
            image.fill(QColor(n * 2, 90 + round * 40, 160));
            QPainter(&image).fillRect(5 * n, 100, 120, 120, Qt::white);
            frames.push_back(bench::JpegFrame(n, image));
        }
    }
    return frames;
}

struct Station {
    explicit Station(bool multicam) {
        char tmpl[] = "/tmp/vdl-multicam-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("VARDOLIN_HOME", (dir + "/home").c_str(), 1);
        const std::filesystem::path base = dir + "/kamerat";
        std::filesystem::create_directories(base);
        for (int n = 1; n <= kCameras; ++n) {
            (void)engine::WebcamsDef(base / "webcams.def")
                .Append(engine::twebcamsettings::DefaultSettings("Kamera " + std::to_string(n)));
        }
        manager = std::make_unique<engine::twebcammanager>(
            context, base.string(), context.Extra1, context.Config, vdl::testing::IdleThreads());
        manager->LoadCameras();
        for (int i = 0; i < manager->Count(); ++i) manager->SetGridPosition(i + 1, i);
        live = std::make_unique<ui::LiveView>(context, *manager);
        grid = std::make_unique<ui::CameraGrid>(context, *manager);
        grid->resize(200, 800);
        grid->SizeThumbnailRows();
        grid->show();
        router = std::make_unique<ui::LiveFrameRouter>(context, *manager);
        router->SetLiveView(live.get());
        router->SetCameraGrid(grid.get());
        context.CurrentCamera = 1;
        if (!multicam) {
            live->resize(1280, 800);
            live->show();
            return;
        }
        page = std::make_unique<ui::MultiCamPage>(context, *manager, live->Decoded());
        page->resize(1600, 1000);
        page->show();
        page->ApplyGridSize(10, 10);
        windows = std::make_unique<ui::DisplayWindows>(context, *manager, live->Decoded());
        engine::DisplayWindowSlots layouts;
        for (int w = 0; w < engine::kDisplayWindowSlots; ++w) {
            engine::DisplayWindowLayout layout;
            layout.name = "Ikkuna " + std::to_string(w + 1);
            layout.rows = 4;
            layout.cols = 4;
            for (int c = 0; c < 16; ++c)
                layout.cells[engine::CellIndex(c / 4, c % 4)] = (w * 16 + c) % kCameras + 1;
            layout.left = 40 * w;
            layout.top = 30 * w;
            layout.width = 480;
            layout.height = 360;
            layouts[static_cast<std::size_t>(w)] = layout;
        }
        windows->RestoreDisplayWindows(engine::EncodeDisplayWindows(layouts));
        router->VisiblePage = [] { return ui::MainPage::MultiCamera; };
        router->DisplayWindowsFrame = [this](const engine::CameraFrame& f, bool current, int skip,
                                             bool skip_current) {
            windows->ShowCameraFrame(f, current, skip, skip_current);
        };
        router->MultiCamFrame = [this](const engine::CameraFrame& f) {
            page->Grid().ShowCameraFrame(f);
        };
    }
    ~Station() {
        router.reset();
        windows.reset();
        page.reset();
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
    std::unique_ptr<ui::MultiCamPage> page;
    std::unique_ptr<ui::DisplayWindows> windows;
};

void Run(benchmark::State& state, bool multicam) {
    Station station(multicam);
    const auto frames = Frames();
    std::size_t i = 0;
    for (auto _ : state) {
        // Camera 1 is the current camera; the others come in turn.
        const auto& f = frames[i++ % frames.size()];
        if (f.index == 0) continue;
        station.router->FrameArrived(f);
        QApplication::processEvents();
    }
    state.SetLabel("decodes " + std::to_string(station.live->Decoded().DecodeCount()));
}

void BM_MultiCamPage10x10Plus8Windows(benchmark::State& state) {
    Run(state, true);
}
BENCHMARK(BM_MultiCamPage10x10Plus8Windows)->Unit(benchmark::kMicrosecond);

void BM_ThumbnailOnly(benchmark::State& state) {
    Run(state, false);
}
BENCHMARK(BM_ThumbnailOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return vdl::bench::RunBenchmarks(argc, argv);
}
