// What motion detection costs per frame: two quarter-size JPEG decodes (the floor every camera
// thread pays anyway) and the cell comparison on top, at the quarter sizes of 640 x 480 and
// 1920 x 1080 frames, with and without a mask.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>

#include "analysis/motiondetection.h"
#include "platform/jpeg.h"

namespace {

using namespace vdl::analysis;

// A textured scene (so the JPEG is realistic) with a bright box at box_x.
QImage Scene(int w, int h, int box_x) {
    QImage img(w, h, QImage::Format_BGR888);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const auto noise = static_cast<std::uint8_t>((seed >> 24) & 15);
            const auto base = static_cast<std::uint8_t>(60 + (x * 90) / w + (y * 60) / h);
            const bool box = x >= box_x && x < box_x + w / 8 && y >= h / 3 && y < h / 3 + h / 6;
            const std::uint8_t v = box ? 240 : static_cast<std::uint8_t>(base + noise);
            row[3 * x] = v;
            row[3 * x + 1] = v;
            row[3 * x + 2] = v;
        }
    }
    return img;
}

struct Frames {
    std::vector<std::uint8_t> previous;
    std::vector<std::uint8_t> current;
};

const Frames& FramesOf(int w, int h) {
    static const Frames vga{vdl::platform::EncodeJpeg(Scene(640, 480, 100), 80),
                            vdl::platform::EncodeJpeg(Scene(640, 480, 130), 80)};
    static const Frames hd{vdl::platform::EncodeJpeg(Scene(1920, 1080, 300), 80),
                           vdl::platform::EncodeJpeg(Scene(1920, 1080, 390), 80)};
    return (w == 640 && h == 480) ? vga : hd;
}

CameraMotionSettings SettingsWith(bool masked) {
    // A 320 x 240 mask as the editor saves it: a quarter of it painted pure red.
    QImage mask(320, 240, QImage::Format_BGR888);
    mask.fill(Qt::white);
    for (int y = 0; y < 120; ++y) {
        std::uint8_t* row = mask.scanLine(y);
        for (int x = 0; x < 160; ++x) {
            row[3 * x] = 0;
            row[3 * x + 1] = 0;
            row[3 * x + 2] = 255;
        }
    }
    return CameraMotionSettings(tmotionsettingsrec::Defaults(), masked,
                                std::make_shared<const QImage>(mask), nullptr);
}

// The decode floor: both frames decoded at quarter size in colour, as the camera thread does.
void BM_DecodeOnly(benchmark::State& state) {
    const Frames& f = FramesOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        QImage a = DecodeQuarter(f.previous, false);
        QImage b = DecodeQuarter(f.current, false);
        benchmark::DoNotOptimize(a.constBits());
        benchmark::DoNotOptimize(b.constBits());
    }
}

// Decodes plus DetectMotion: the whole cost of one comparison.
void BM_DecodeAndCompare(benchmark::State& state) {
    const Frames& f = FramesOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const CameraMotionSettings settings = SettingsWith(state.range(2) != 0);
    BlockMap map;
    for (auto _ : state) {
        const QImage a = DecodeQuarter(f.previous, false);
        const QImage b = DecodeQuarter(f.current, false);
        benchmark::DoNotOptimize(DetectMotion(a, b, settings, map));
    }
}

// DetectMotion alone on pictures already decoded.
void BM_CompareOnly(benchmark::State& state) {
    const Frames& f = FramesOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const CameraMotionSettings settings = SettingsWith(state.range(2) != 0);
    const QImage a = DecodeQuarter(f.previous, false);
    const QImage b = DecodeQuarter(f.current, false);
    BlockMap map;
    MotionResult r;
    for (auto _ : state) {
        r = DetectMotion(a, b, settings, map);
        benchmark::DoNotOptimize(r);
    }
    state.counters["score"] = r.score;
}

BENCHMARK(BM_DecodeOnly)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kNanosecond);
BENCHMARK(BM_DecodeAndCompare)
    ->ArgsProduct({{640}, {480}, {0, 1}})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CompareOnly)
    ->ArgsProduct({{640}, {480}, {0, 1}})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
