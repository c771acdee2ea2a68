// The recordings browser: listing a camera folder of 10,000 hour files (kinds 17, as the tab
// lists them), and one cell's thumbnail built from a recording's first picture (read, find,
// decode at 1/8, fit into the box). bench/browser_vs_tjbench.sh sets the thumbnail beside
// tjbench's decode of the same picture at 1/8.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench/tempfolder.h"
#include "platform/files.h"
#include "recordings/browser/thumbnailbuilders.h"
#include "recordings/browser/timagecollection.h"

namespace {

namespace fs = std::filesystem;

// 10,000 hour files (about 14 months of one camera), half of each kind, and their bitmaps.
const fs::path& ListingFolder() {
    static vdl::bench::TempFolder folder("vdl-browser-listing");
    static const bool made = [] {
        for (int i = 0; i < 10000; ++i) {
            const int day = i / 24, hour = i % 24;
            const std::string stamp = std::to_string(2025000000 + (day / 28 + 1) * 10000 + (day % 28 + 1) * 100 + hour);
            const char* ext = i % 2 ? ".fmpg" : ".mjpg";
            std::ofstream(folder.path() / (stamp + ext)) << 'x';
            if (i % 2) std::ofstream(folder.path() / (stamp + ".fmpg.bmp")) << 'x';
        }
        return true;
    }();
    (void)made;
    return folder.path();
}

void BM_ListTenThousandFiles(benchmark::State& state) {
    const std::string folder = ListingFolder().string();
    for (auto _ : state) {
        vdl::rec::timagecollection c;
        c.Scan(folder, 17);
        benchmark::DoNotOptimize(c.Count());
        if (c.Count() != 10000) state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_ListTenThousandFiles)->Unit(benchmark::kMillisecond);

fs::path PictureFile(int index) {
    const char* names[] = {"testsrc2-640x480.jpg", "testsrc2-1920x1080.jpg"};
    const char* root = std::getenv("VDL_SOURCE_DIR");
    return fs::path(root ? root : VDL_SOURCE_DIR) / "testdata" / "bench" / names[index];
}

// A recording whose first record holds the picture: the thumbnail of its cell, from disk.
void BM_CellThumbnail(benchmark::State& state) {
    vdl::bench::TempFolder folder("vdl-browser-thumb");
    const auto jpeg = vdl::platform::ReadWholeFile(PictureFile(static_cast<int>(state.range(0))));
    if (!jpeg) {
        state.SkipWithError("no picture");
        return;
    }
    const fs::path file = folder.path() / "2026031010.mjpg";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(jpeg->data()), static_cast<std::streamsize>(jpeg->size()));
        out << "--mytimestamp\r20260310100000--myboundary\rContent-type: image/jpeg\r\r";
    }
    const auto icons = vdl::rec::MakeBrowserIcons(QColor(240, 240, 240));
    std::vector<std::uint8_t> buffer;
    const int limit = static_cast<int>(jpeg->size());  // as when lastpic.jpg is this picture
    for (auto _ : state) {
        QImage thumb = vdl::rec::BuildThumbnail(vdl::rec::kKindMjpg, file, limit, false, icons, buffer);
        benchmark::DoNotOptimize(thumb.constBits());
    }
}
BENCHMARK(BM_CellThumbnail)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
