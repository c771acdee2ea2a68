// Deleting a camera with its recordings: the folder clean-up of a camera folder holding
// 10,000 recordings and pictures, beside find -delete of the same files (the floor: one scan,
// one unlink per file). Each iteration makes the folder afresh outside the timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/tempfolder.h"
#include "engine/cameralist/cameracleanup.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10'000;

// Hour files and alarm pictures in the proportion a camera folder holds them, 1 KB each.
void FillCameraFolder(const fs::path& folder) {
    fs::create_directories(folder);
    const std::string bytes(1024, 'x');
    char name[64];
    for (int i = 0; i < kFiles; ++i) {
        std::snprintf(name, sizeof name, i % 4 == 0 ? "%010d.mjpg" : "alarm_%08d.jpg", i);
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    std::ofstream(folder / "header.txt") << "HTTP/1.0 200 OK";
}

void BM_CameraCleanUp(benchmark::State& state) {
    vdl::bench::TempFolder base("vdl-cleanup-bench");
    const std::string base_text = base.path().string() + "/";
    for (auto _ : state) {
        state.PauseTiming();
        FillCameraFolder(base.path() / "Cam001");
        state.ResumeTiming();
        if (vdl::engine::CleanUpCameraFolder(base_text, "Cam001")) state.SkipWithError("stayed");
    }
    state.counters["files"] = kFiles;
}
BENCHMARK(BM_CameraCleanUp)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_FindDelete(benchmark::State& state) {
    vdl::bench::TempFolder base("vdl-cleanup-bench");
    const fs::path folder = base.path() / "Cam001";
    const std::string command = "find '" + folder.string() +
                                "' -maxdepth 1 -type f \\( -name '*.mjpg' -o -name '*.jpg' -o "
                                "-name 'header.*' \\) -delete && rmdir '" + folder.string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        FillCameraFolder(folder);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
    }
    state.counters["files"] = kFiles;
}
BENCHMARK(BM_FindDelete)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
