// Opening the camera editor over a program folder of 600 model files (the most the manager
// loads): the editor reads every .CDF file for its model list and copies the chosen model,
// beside the camera manager's own load of the same files. Both read each file once, so the
// editor's opening should cost about what the manager's load does.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/tempfolder.h"
#include "engine/camera/twebcamsettings.h"
#include "engine/cameraeditor/cameraeditormodel.h"
#include "engine/models/cameramodels.h"
#include "engine/models/modelfile.h"

namespace {

using namespace vdl::engine;

constexpr int kModels = 600;

// The folder is written once for both benchmarks.
const std::filesystem::path& ModelFolder() {
    static const vdl::bench::TempFolder folder("vdlbench-models");
    static const bool written = [] {
        for (int i = 0; i < kModels; ++i) {
            tcameradefinition m;
            m.SetTypeName("Malli " + std::to_string(i));
            m.SetStreamPath("/video" + std::to_string(i) + ".mjpg");
            m.SetConnectionType(static_cast<std::uint16_t>(i % 28));
            WriteModelFile(folder.path() / ("Malli" + std::to_string(i) + ".CDF"), m);
        }
        return true;
    }();
    (void)written;
    return folder.path();
}

void BM_ManagerLoadsModels(benchmark::State& state) {
    const auto& folder = ModelFolder();
    CameraModels models;
    for (auto _ : state) {
        models.Load(folder);
        benchmark::DoNotOptimize(models.Snapshot()->Count());
    }
    state.SetItemsProcessed(state.iterations() * kModels);
}
BENCHMARK(BM_ManagerLoadsModels)->Unit(benchmark::kMillisecond);

void BM_EditorOpensOverModels(benchmark::State& state) {
    const auto& folder = ModelFolder();
    CameraModels models;
    models.Load(folder);
    twebcamsettings camera = twebcamsettings::DefaultSettings("Piha");
    camera.SetModelName("Malli 599");
    for (auto _ : state) {
        CameraEditorModel editor(folder, folder.string(), models.Snapshot());
        editor.Open(camera, false, nullptr);
        benchmark::DoNotOptimize(editor.ModelNames().size());
    }
    state.SetItemsProcessed(state.iterations() * kModels);
}
BENCHMARK(BM_EditorOpensOverModels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
