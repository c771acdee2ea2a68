// The recording files on their hot paths: the writer runs for every recorded frame on the main
// thread, and the player, search and time line read hour files of a gigabyte.
//
// The reading benchmarks share one synthesized hour file: 36,000 frames (10 per second for an
// hour) of about 30 KB each, 640x480 pictures, about 1 GB in the temporary folder. It is made
// once through our writer and deleted when the run ends.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "bench/tempfolder.h"
#include "platform/datetime.h"
#include "platform/jpeg.h"
#include "recordings/format/mjpgfilereader.h"
#include "recordings/format/stamps.h"
#include "recordings/format/tmjpgwriter.h"
#include "testing/fakeclock.h"

namespace {

namespace fs = std::filesystem;
using vdl::rec::MjpgFileReader;

fs::path MakeTempDir() {
    return vdl::bench::MakeTempFolder("vdl-recfiles-bench");
}

// A busy 640x480 scene that compresses to about target bytes.
std::vector<std::uint8_t> ScenePicture(int variant, std::size_t target) {
    QImage img(640, 480, QImage::Format_BGR888);
    std::uint32_t seed = 777u + static_cast<std::uint32_t>(variant);
    for (int y = 0; y < img.height(); ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < img.width() * 3; ++x) {
            seed = seed * 1103515245u + 12345u;
            row[x] = static_cast<uchar>((x / 3 + y + variant * 7) % 200 + ((seed >> 16) & 31));
        }
    }
    std::vector<std::uint8_t> best;
    for (int q = 95; q >= 5; q -= 5) {
        best = vdl::platform::EncodeJpeg(img, q);
        if (best.size() <= target) break;
    }
    return best;
}

struct HourFile {
    fs::path dir;
    std::string name;
    std::int64_t size = 0;
    double start = 0;  // 10:00:00 of the recorded hour
    int frames = 0;
};

bool g_hour_file_made = false;

const HourFile& OneHourFile() {
    static const HourFile file = [] {
        g_hour_file_made = true;
        HourFile f;
        f.dir = MakeTempDir();
        std::vector<std::vector<std::uint8_t>> pictures;
        for (int i = 0; i < 8; ++i) pictures.push_back(ScenePicture(i, 30'000));
        vdl::testing::FakeClock clock;
        clock.SetWall(vdl::platform::FromLocal({2012, 3, 5, 10, 0, 0, 0}));
        f.start = vdl::platform::EncodeDateTime({2012, 3, 5, 10, 0, 0, 0});
        vdl::rec::tmjpgwriter w(clock, [&] { return f.dir.string(); });
        for (int i = 0; i < 36'000; ++i) {
            w.WriteJpeg(pictures[static_cast<std::size_t>(i) % pictures.size()]);
            w.WriteTimestamp(vdl::platform::ToDateTime(clock.Now()));
            w.WriteBoundary();
            clock.Advance(std::chrono::milliseconds(100));
        }
        f.name = w.OpenFileName();
        w.Close();
        f.size = static_cast<std::int64_t>(fs::file_size(f.name));
        f.frames = 36'000;
        return f;
    }();
    return file;
}

void BM_WriteFrame200KB(benchmark::State& state) {
    const fs::path dir = MakeTempDir();
    vdl::testing::FakeClock clock;
    clock.SetWall(vdl::platform::FromLocal({2012, 3, 5, 10, 0, 0, 0}));
    std::vector<std::uint8_t> frame(200 * 1024, 0x55);
    frame[0] = 0xFF;
    frame[1] = 0xD8;
    frame[2] = 0xFF;
    vdl::rec::tmjpgwriter w(clock, [&] { return dir.string(); });
    const double now = vdl::platform::ToDateTime(clock.Now());
    int in_file = 0;
    for (auto _ : state) {
        w.WriteJpeg(frame);
        w.WriteTimestamp(now);
        w.WriteBoundary();
        if (++in_file == 2000) {
            // Keep the disk use bounded: start a new hour file and drop the old one.
            state.PauseTiming();
            const std::string old = w.OpenFileName();
            clock.Advance(std::chrono::hours(1));
            w.Close();
            fs::remove(old);
            in_file = 0;
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(frame.size()));
    w.Close();
    fs::remove_all(dir);
}
BENCHMARK(BM_WriteFrame200KB)->Unit(benchmark::kMicrosecond);

void BM_ReadFrameOneHour(benchmark::State& state) {
    const HourFile& f = OneHourFile();
    MjpgFileReader r(f.name);
    double t = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        auto p = r.ReadFrame(t);
        if (!p) {
            r.Rewind();
            p = r.ReadFrame(t);
        }
        bytes += static_cast<std::int64_t>(p->size());
        benchmark::DoNotOptimize(p);
    }
    state.SetBytesProcessed(bytes);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadFrameOneHour)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// The slave player's way to a moment: halve the percent range on the stamps found, then walk
// the stamps up to the moment.
double SeekToTime(MjpgFileReader& r, double target) {
    int lo = 0, hi = 100;
    double t = 0;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        r.SetPercent(mid);
        if (r.ReadTimestamp(t) && t <= target) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    r.SetPercent(lo);
    while (r.ReadTimestamp(t) && t < target) {
    }
    return t;
}

void BM_SeekByStampToTheMiddle(benchmark::State& state) {
    const HourFile& f = OneHourFile();
    MjpgFileReader r(f.name);
    const double target = f.start + 30.0 / 1440.0 + 0.05 / 86400.0;  // 10:30:00.05
    for (auto _ : state) {
        r.Rewind();
        const double t = SeekToTime(r, target);
        if (vdl::rec::TimestampText(t) != "20120305103000") state.SkipWithError("missed");
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_SeekByStampToTheMiddle)->Unit(benchmark::kMillisecond);

void BM_ReadTimestampWholeFile(benchmark::State& state) {
    const HourFile& f = OneHourFile();
    MjpgFileReader r(f.name);
    for (auto _ : state) {
        r.Rewind();
        double t = 0;
        int n = 0;
        while (r.ReadTimestamp(t)) ++n;
        if (n != f.frames) state.SkipWithError("stamps missing");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * f.size);
}
BENCHMARK(BM_ReadTimestampWholeFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_hour_file_made) {
        std::error_code ec;
        fs::remove_all(OneHourFile().dir, ec);
    }
    return 0;
}
