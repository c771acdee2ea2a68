// AVI export of a 720p motion-JPEG recording beside the ffmpeg program turning the same JPEG
// frames into the same kind of AVI: the export decodes each recorded picture, converts it for
// the compressor and writes it, so ffmpeg's own decode-convert-encode-mux chain is the floor.
// The ffmpeg figure includes starting the program (a few milliseconds per run).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/benchmain.h"
#include "bench/runffmpeg.h"
#include "bench/tempfolder.h"
#include "recordings/export/exportavi.h"
#include "recordings/export/mjpegavisource.h"
#include "recordings/format/stamps.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 100;

vdl::bench::TempFolder& Temp() {
    static vdl::bench::TempFolder t("vdl-aviexport-bench");
    return t;
}

// The JPEG frames (ffmpeg's testsrc2 at 1280x720, -q:v 3) as one motion-JPEG stream for
// ffmpeg, and the same pictures as an hour recording for the export.
struct Fixture {
    fs::path stream, recording;
};

const Fixture& Frames() {
    static const Fixture f = [] {
        Fixture out{Temp().path() / "frames.mjpeg", Temp().path() / "2026030110.mjpg"};
        vdl::bench::RunFfmpeg({"-y", "-v", "error", "-f", "lavfi", "-i",
                               "testsrc2=size=1280x720:rate=25", "-frames:v",
                               std::to_string(kFrames), "-q:v", "3", "-f", "mjpeg",
                               out.stream.string()});
        std::ifstream in(out.stream, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::string rec;
        const double start = vdl::platform::EncodeDateTime({2026, 3, 1, 10, 0, 0, 0});
        std::size_t at = 0;
        for (int n = 0; at < bytes.size(); ++n) {
            const std::size_t end = bytes.find("\xFF\xD9", at);
            if (end == std::string::npos) break;
            rec.append(bytes, at, end + 2 - at);
            rec += "--mytimestamp\r" + vdl::rec::TimestampText(start + n / 86400.0) +
                   "--myboundary\rContent-type: image/jpeg\r\r";
            at = end + 2;
        }
        std::ofstream(out.recording, std::ios::binary) << rec;
        return out;
    }();
    return f;
}

// Codec index as the export's compressor choice: 0 uncompressed, 1 Motion JPEG, 3 H.264.
const std::vector<std::string>& FfmpegCodec(int choice) {
    static const std::vector<std::string> args[4] = {
        {"-c:v", "rawvideo", "-pix_fmt", "bgr24"},
        {"-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj420p"},
        {"-c:v", "mpeg4", "-q:v", "3", "-bf", "0"},
        {"-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-bf", "0", "-pix_fmt", "yuv420p"},
    };
    return args[choice];
}

void BM_ExportAVI720p(benchmark::State& state) {
    const Fixture& f = Frames();
    const int choice = static_cast<int>(state.range(0));
    const fs::path out = Temp().path() / "export.avi";
    const vdl::rec::AviExportDialogs dialogs{
        [&out] { return std::optional<std::string>(out.string()); },
        [choice](const std::vector<std::string>&) { return std::optional<int>(choice); }};
    for (auto _ : state) {
        vdl::rec::MjpegAviSource source({f.recording.string()}, {});
        QImage bitmap(source.FrameSize(), QImage::Format_BGR888);
        vdl::rec::ExportAVI(
            dialogs, -1, [&source](int n, QImage& b, bool& end) { source.NextFrame(n, b, end); },
            [](int, const std::string&, bool&) {}, 25, bitmap);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(kFrames) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_FfmpegAVI720p(benchmark::State& state) {
    const Fixture& f = Frames();
    const int choice = static_cast<int>(state.range(0));
    const fs::path out = Temp().path() / "ffmpeg.avi";
    for (auto _ : state) {
        std::vector<std::string> args = {"-y", "-v", "error",          "-f", "mjpeg", "-framerate",
                                         "25", "-i", f.stream.string()};
        for (const auto& a : FfmpegCodec(choice)) args.push_back(a);
        args.insert(args.end(), {"-f", "avi", out.string()});
        vdl::bench::RunFfmpeg(args);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(kFrames) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ExportAVI720p)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegAVI720p)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return vdl::bench::RunBenchmarks(argc, argv);
}
