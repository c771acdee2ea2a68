// JPEG decode and encode speed on camera-sized frames. Every received frame is decoded once
// for the views and once more, scaled down, for motion detection, so these figures bound how
// many cameras one station can follow. bench/jpeg_vs_tjbench.sh sets them beside libjpeg-turbo's
// own tjbench on the same files.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <QImage>

#include "platform/jpeg.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The fixtures are ffmpeg testsrc2 pictures (-q:v 3) kept in the source tree so that tjbench
// reads the very same bytes.
std::filesystem::path FixtureFolder() {
    if (const char* src = std::getenv("VDL_SOURCE_DIR"))
        return std::filesystem::path(src) / "testdata/bench";
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "testdata/bench";
}

const Bytes& Fixture(int which) {
    static const Bytes frames[2] = {
        [] {
            std::ifstream in(FixtureFolder() / "testsrc2-640x480.jpg", std::ios::binary);
            return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }(),
        [] {
            std::ifstream in(FixtureFolder() / "testsrc2-1920x1080.jpg", std::ios::binary);
            return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }(),
    };
    return frames[which];
}

const char* kNames[2] = {"640x480", "1920x1080"};

// Arguments: fixture (0 = 640x480, 1 = 1920x1080), scale denominator, grey (0/1).
void BM_DecodeJpeg(benchmark::State& state) {
    const Bytes& jpeg = Fixture(static_cast<int>(state.range(0)));
    if (jpeg.empty()) {
        state.SkipWithError("fixture missing under testdata/bench");
        return;
    }
    const int scale = static_cast<int>(state.range(1));
    const bool grey = state.range(2) != 0;
    for (auto _ : state) {
        QImage img = vdl::platform::DecodeJpeg(jpeg, scale, grey);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetLabel(std::string(kNames[state.range(0)]) + " 1/" + std::to_string(scale) +
                   (grey ? " grey" : ""));
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeJpeg)
    ->ArgsProduct({{0, 1}, {1, 2, 4, 8}, {0}})
    ->Args({0, 4, 1})
    ->Args({1, 4, 1})
    ->Unit(benchmark::kMicrosecond);

// Alarm pictures and exported frames are encoded at the station's default quality.
void BM_EncodeJpeg(benchmark::State& state) {
    const Bytes& jpeg = Fixture(static_cast<int>(state.range(0)));
    if (jpeg.empty()) {
        state.SkipWithError("fixture missing under testdata/bench");
        return;
    }
    const QImage img = vdl::platform::DecodeJpeg(jpeg);
    for (auto _ : state) {
        Bytes out = vdl::platform::EncodeJpeg(img, 80);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_EncodeJpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
