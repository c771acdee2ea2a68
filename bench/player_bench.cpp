// The recording player's costs beside their floors, in one run:
// - one playback tick on a 1080p .mjpg (read, decode, picture building) beside the bare decode
//   of the same picture (BM_DecodeFloor; bench/player_floors.sh adds libjpeg-turbo's tjbench);
// - a slave's seek in a 1 GB hour file (percent probes and a scan of at most a minute) beside
//   a full pass of ReadTimestamp over the file, which a seek without probes would need.
// - .fmpg playback: frames per second through the player's tick on an H.264 recording made by
//   the station's .fmpg writer and decoded by the real vdlmread, beside the ffmpeg program
//   decoding the same stream into nothing (`ffmpeg -i <stream> -f null -`, its own thread count
//   and vdlmread's two).
// The files are made when the run starts (from testdata/bench/testsrc2-1920x1080.jpg) and
// deleted when it ends.
//
//   build/bench/bench/player_bench
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <fstream>
#include <iterator>
#include <random>

#include "bench/benchmain.h"
#include "bench/fmpgrecording.h"
#include "bench/tempfolder.h"
#include "platform/datetime.h"
#include "platform/jpeg.h"
#include "recordings/format/link/tcsmjpgfilereader.h"
#include "recordings/sync/dronecontroller.h"
#include "recordings/format/mjpgfilereader.h"
#include "recordings/format/stamps.h"
#include "recordings/player/playercontroller.h"

namespace {

namespace fs = std::filesystem;
using namespace vdl::rec;

const double kHour = vdl::platform::EncodeDateTime({2026, 3, 5, 10, 0, 0, 0});

std::string Picture() {
    const char* root = std::getenv("VDL_SOURCE_DIR");
    std::ifstream in(fs::path(root ? root : VDL_SOURCE_DIR) / "testdata/bench/testsrc2-1920x1080.jpg",
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An hour file of `frames` copies of the picture spread over the hour.
void WriteHour(const fs::path& path, int frames) {
    const std::string jpeg = Picture();
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < frames; ++i) {
        const double t = kHour + (3600.0 * i / frames) / 86400;
        out << jpeg << "--mytimestamp\r" << vdl::rec::TimestampText(t)
            << "--myboundary\rContent-type: image/jpeg\r\r";
    }
}

struct NullView final : PlayerView {
    std::size_t shown = 0;
    std::size_t frames = 0;
    void ShowPicture(const QImage& p) override {
        shown += static_cast<std::size_t>(p.width());
        ++frames;
    }
    void SetPosition(int) override {}
    void SetTimeText(const std::string&) override {}
    void SetPlayDown(bool) override {}
    void SetSpeed(int, const std::string&) override {}
    void SetTimer(PlayerTimer, bool) override {}
    void SetCaption(const std::string&) override {}
    void ShowMessage(const std::string&) override {}
};

struct NullDroneView final : DroneView {
    void ShowPicture(const QImage&) override {}
    void SetLabel(const std::string&) override {}
    void HideWindow() override {}
};

vdl::bench::TempFolder& Folder() {
    static vdl::bench::TempFolder folder("vdl-player-bench");
    return folder;
}

fs::path TickFile() {
    static const fs::path p = [] {
        const fs::path f = Folder().path() / "tick.mjpg";
        WriteHour(f, 200);
        return f;
    }();
    return p;
}

fs::path BigHour() {
    static const fs::path p = [] {
        fs::create_directories(Folder().path() / "cam");
        const fs::path f = Folder().path() / "cam" / (vdl::rec::HourFileStamp(kHour) + ".mjpg");
        WriteHour(f, 11000);  // about 1.08 GB
        return f;
    }();
    return p;
}

void BM_PlayerTick1080p(benchmark::State& state) {
    NullView view;
    PlayerTools tools;
    tools.open_reader = [](const std::string& p) {
        return std::make_unique<vdl::rec::MjpgFileReader>(p);
    };
    PlayerController c(view, tools);
    c.PlayFile(TickFile().string(), true, false, 0);
    for (auto _ : state) {
        if (!c.Playing()) {
            state.PauseTiming();
            c.PlayFile(TickFile().string(), true, false, 0);
            state.ResumeTiming();
        }
        c.slidetimerTimer();
    }
    benchmark::DoNotOptimize(view.shown);
}
BENCHMARK(BM_PlayerTick1080p)->Unit(benchmark::kMillisecond);

void BM_DecodeFloor(benchmark::State& state) {
    const std::string jpeg = Picture();
    const std::vector<std::uint8_t> bytes(jpeg.begin(), jpeg.end());
    for (auto _ : state) benchmark::DoNotOptimize(vdl::platform::DecodeJpeg(bytes));
}
BENCHMARK(BM_DecodeFloor)->Unit(benchmark::kMillisecond);

constexpr int kFmpgFrames = 250;  // 10 s at 25 frames per second

const vdl::bench::FmpgRecording& Fmpg720p() {
    static const vdl::bench::FmpgRecording r =
        vdl::bench::MakeFmpgRecording(Folder().path() / "fmpg", 1280, 720, kFmpgFrames);
    return r;
}

// Playback ticks through the whole recording, again from its start after the end (the reopening
// with a new vdlmread not timed).
void BM_PlayerFmpg720p(benchmark::State& state) {
    const std::string file = Fmpg720p().fmpg.string();
    NullView view;
    PlayerTools tools;
    tools.open_reader = [](const std::string& p) -> std::unique_ptr<tmjpgfilereader> {
        ReaderLinkOptions options;
        options.program = vdl::bench::ReaderProgram();
        return std::make_unique<tCSmjpgfilereader>(p, PumpCallback{}, RunInThreadCallback{},
                                                   options);
    };
    PlayerController c(view, tools);
    c.PlayFile(file, true, false, 0);
    const std::size_t first = view.frames;
    for (auto _ : state) {
        if (!c.Playing()) {
            state.PauseTiming();
            c.PlayFile(file, true, false, 0);
            state.ResumeTiming();
        }
        c.slidetimerTimer();
    }
    const auto frames = static_cast<double>(view.frames - first);
    c.FinishPlayback();
    if (frames == 0) state.SkipWithError("the player showed no frame");
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayerFmpg720p)->MinTime(3.0)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same stream decoded by the ffmpeg program: threads 0 is ffmpeg's own choice.
void BM_FfmpegNull720p(benchmark::State& state) {
    const std::string raw = Fmpg720p().raw.string();
    const std::string threads = std::to_string(state.range(0));
    for (auto _ : state) {
        vdl::bench::RunFfmpeg({"-v", "error", "-threads", threads, "-i", raw, "-f", "null", "-"});
    }
    state.counters["fps"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFmpgFrames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FfmpegNull720p)->Arg(0)->Arg(2)->MinTime(3.0)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SlaveSeek1GB(benchmark::State& state) {
    const fs::path file = BigHour();
    vdl::rec::tefnsystem mailbox;
    const int request = mailbox.AllocFlag();
    const int reply = mailbox.AllocFlag();
    NullDroneView view;
    DroneController drone(view, mailbox, reply, request, file.parent_path().string());
    std::mt19937 random(7);
    std::uniform_int_distribution<int> second(90, 3500);
    int found = 0;
    for (auto _ : state) {
        tefnmsgrec r;
        r.command = kSeekToTime;
        r.request_time = kHour + second(random) / 86400.0;
        mailbox.PostRecord(r, request);
        drone.msgtimerTimer();
        found += mailbox.TakeRecord(reply).reply_time != 0;
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_SlaveSeek1GB)->Unit(benchmark::kMillisecond);

void BM_FullTimestampScan1GB(benchmark::State& state) {
    const fs::path file = BigHour();
    vdl::rec::MjpgFileReader reader(file);
    std::size_t frames = 0;
    for (auto _ : state) {
        reader.Rewind();
        double t = 0;
        while (reader.ReadTimestamp(t)) ++frames;
    }
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullTimestampScan1GB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    return vdl::bench::RunBenchmarks(argc, argv);
}
