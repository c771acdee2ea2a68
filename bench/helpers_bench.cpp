// Shared helpers on the hot paths: the picture enhancer's level stretch runs on every shown
// frame while it is on, and the logs take lines from every camera thread.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <QImage>

#include "engine/helpers/pictures.h"
#include "engine/helpers/terrorlog.h"

namespace {

QImage Scene(int w, int h) {
    QImage img(w, h, QImage::Format_BGR888);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < w * 3; ++x) {
            seed = seed * 1103515245u + 12345u;
            // A dim gradient with noise, the kind of picture the enhancer is for.
            row[x] = static_cast<uchar>(40 + (x / 3 + y) % 120 + ((seed >> 16) & 15));
        }
    }
    return img;
}

void BM_AutoLevels(benchmark::State& state) {
    const QImage original =
        Scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QImage work = original.copy();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.bits(), original.constBits(),
                    static_cast<std::size_t>(original.sizeInBytes()));
        state.ResumeTiming();
        vdl::engine::AutoLevels(work, 2, 10);
        benchmark::DoNotOptimize(work.constBits());
    }
    state.SetItemsProcessed(state.iterations() * original.width() * original.height());
}
BENCHMARK(BM_AutoLevels)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

void BM_LogAppendInto10MB(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vdl-logbench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "events.txt";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const std::string line = "5.3.2026 09:07:03 Kamera 1: liiketunnistus hälytys alkoi\r\n";
        for (std::size_t n = 0; n < 10u * 1024 * 1024; n += line.size()) out << line;
    }
    vdl::engine::terrorlog log;
    log.Enabled = 1;
    log.SetFileName(file.string());
    for (auto _ : state) {
        benchmark::DoNotOptimize(log.Add("5.3.2026 09:07:04 Kamera 2: yhteys katkesi"));
    }
    state.SetItemsProcessed(state.iterations());
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_LogAppendInto10MB)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
