// The caption settings as the camera threads read them on every frame: a whole snapshot taken
// from the program-wide context while the main thread replaces it (here one reader in 64
// replaces it every 64th read). Beside it the floor: a plain atomic load by as many threads.
// Reported per read: the time per iteration (real time over all threads).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#include "engine/settings/tcaptionsettingsrec.h"
#include "engine/settings/tmaincontext.h"

namespace {

using vdl::engine::Snapshot;
using vdl::engine::tcaptionsettingsrec;

Snapshot<tcaptionsettingsrec> g_captions;
std::atomic<std::int32_t> g_plain{0};

void BM_CaptionSnapshotRead(benchmark::State& state) {
    tcaptionsettingsrec next;
    next.SetTemplate("<CAMNAME> <LONGTIME>");
    std::uint64_t sum = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        if (state.thread_index() == 0 && (++n & 63) == 0) {
            next.SetFontSize(static_cast<std::int16_t>(n));
            g_captions.Set(next);
        }
        const auto snapshot = g_captions.Get();
        sum += static_cast<std::uint64_t>(snapshot->FontSize()) + snapshot->bytes[1];
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainAtomicLoad(benchmark::State& state) {
    std::uint64_t sum = 0;
    for (auto _ : state) sum += static_cast<std::uint64_t>(g_plain.load(std::memory_order_acquire));
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_CaptionSnapshotRead)->Threads(1)->Threads(64)->UseRealTime();
BENCHMARK(BM_PlainAtomicLoad)->Threads(1)->Threads(64)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
