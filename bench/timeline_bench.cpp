// A week's time-line search: the worker's count of every stamp of 168 hour files, beside `cat`
// of the same files to /dev/null (the floor: reading the bytes at all). Both run on a warm page
// cache. Each file holds 3,600 frames of about 3 KB (one a second), about 11 MB; the week is
// about 1.9 GB in the temporary folder, made once and removed at the end.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "bench/benchmain.h"
#include "bench/tempfolder.h"
#include "platform/datetime.h"
#include "platform/thread/mainthread.h"
#include "recordings/format/stamps.h"
#include "recordings/format/tmjpgwriter.h"
#include "recordings/search/searchscan.h"
#include "testing/fakeclock.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using vdl::rec::SearchScale;

// Filled once by MakeWeek and only read afterwards: files is sorted by path, and bytes is the sum
// of their sizes, which both benchmarks report as their throughput.
struct Week {
    vdl::bench::TempFolder dir{"vdl-timeline-bench"};
    std::vector<std::string> files;
    std::int64_t bytes = 0;
    vdl::rec::EndPoint end;
};

// Drives the real writer with a fake clock, so 168 × 3600 = 604,800 frames get stamps a second
// apart without any waiting.
void MakeWeek(Week& w) {
        const vdl::platform::LocalDateTime monday{2026, 3, 2, 0, 0, 0, 0};
        vdl::testing::FakeClock clock;
        clock.SetWall(vdl::platform::FromLocal(monday));
        std::vector<std::uint8_t> frame(3000, 0x55);
        // The first three bytes are those a JPEG starts with; the rest stays 0x55 filler, which
        // holds no 0xFF byte that could pass for a marker.
        frame[0] = 0xFF, frame[1] = 0xD8, frame[2] = 0xFF;
        vdl::rec::tmjpgwriter writer(clock, [&] { return w.dir.path().string(); });
        for (int hour = 0; hour < 168; ++hour) {
            for (int i = 0; i < 3600; ++i) {
                writer.WriteJpeg(frame);
                // The stamp is taken before the clock advances, so an hour's stamps run from
                // :00:00 to :59:59 and none spills into the next hour.
                writer.WriteTimestamp(vdl::platform::ToDateTime(clock.Now()));
                writer.WriteBoundary();
                clock.Advance(std::chrono::seconds(1));
            }
        }
        // Closed before the folder is listed, so that the last file's size is final when it is
        // added up.
        writer.Close();
        for (const auto& e : fs::directory_iterator(w.dir.path())) {
            w.files.push_back(e.path().string());
            w.bytes += static_cast<std::int64_t>(e.file_size());
        }
        std::sort(w.files.begin(), w.files.end());
        // The cast drops the time of day and leaves the day number; Monday 2 March plus 6 is
        // Sunday 8 March, the last day recorded.
        w.end = {static_cast<std::int32_t>(vdl::platform::EncodeDateTime(monday)) + 6, 0};
}

// The week is filled in place because its TempFolder cannot be copied. The second static exists
// only to run MakeWeek exactly once, and the folder goes when the statics are destroyed at exit.
const Week& AWeek() {
    static Week week;
    static const bool made = (MakeWeek(week), true);
    (void)made;
    return week;
}

void BM_TimelineWeekCount(benchmark::State& state) {
    const Week& week = AWeek();
    const auto window = vdl::rec::MakeSearchWindow(SearchScale::Week, week.end);
    const auto candidates = vdl::rec::SearchCandidates(window, week.files);

    // Summed over all iterations, not reset in each: one pass should give 604,800 - 600 = 604,200,
    // so three passes give 1,812,600.
    std::int64_t counted = 0;
    for (auto _ : state) {
        vdl::rec::SearchScan::Hooks hooks;
        hooks.file_counted = [&](const vdl::rec::SearchCounts& counts) {
            for (int c : counts) counted += c;
        };
        bool ended = false;
        auto scan = vdl::platform::MakeOwnedThread<vdl::rec::SearchScan>(candidates, window,
                                                                         hooks);
        // Set before Resume, so the end of even a very short scan cannot be missed.
        scan->OnTerminate = [&] { ended = true; };
        scan->Resume();
        vdl::platform::MainThread::WaitServing([&] { return ended; }, std::chrono::minutes(10));
    }
    // The stamps of the week's last ten minutes round to the column past the line's end.
    if (candidates.size() != 168 || counted != (168LL * 3600 - 600) * state.iterations())
        state.SkipWithError("stamps missing");
    state.SetBytesProcessed(state.iterations() * week.bytes);
}
// The scan runs on a thread of its own, so the main thread's CPU time would leave its work out;
// wall time covers it.
BENCHMARK(BM_TimelineWeekCount)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CatWeek(benchmark::State& state) {
    const Week& week = AWeek();
    // The array borrows its pointers from the strings of the static week, which outlive every
    // spawn.
    std::vector<char*> argv{const_cast<char*>("cat")};
    for (const auto& f : week.files) argv.push_back(const_cast<char*>(f.c_str()));
    argv.push_back(nullptr);
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int r = posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        // The spawn result is tested first: after a failure pid may still be -1, and waitpid would
        // then wait for any child.
        if (r != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            state.SkipWithError("cat failed");
    }
    state.SetBytesProcessed(state.iterations() * week.bytes);
}
BENCHMARK(BM_CatWeek)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return vdl::bench::RunBenchmarks(argc, argv);
}
