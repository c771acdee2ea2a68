// The tripwire counter and its analysis. A crossing costs one lock and a 32-byte store:
// AddCrossing runs beside exactly that floor. Loading and binning four cameras' month of day
// files runs beside plain read() of the same files, and a re-bin at 25,000 bins beside it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "analysis/tripwire/tripevents.h"
#include "analysis/tripwire/ttripcounter.h"
#include "bench/tempfolder.h"
#include "platform/datetime.h"

namespace {

using vdl::analysis::ttripcounter;
using vdl::analysis::ttripeventrec;

// Each reading of the monotonic clock is a second later, so no crossing is debounced.
class SteppingClock final : public vdl::platform::Clock {
  public:
    WallTime Now() const override { return WallTime(std::chrono::hours(24 * 365 * 55)); }
    MonoTime Monotonic() const override {
        return MonoTime(std::chrono::seconds(++seconds_));
    }

  private:
    mutable std::atomic<long long> seconds_{0};
};

void BM_AddCrossing(benchmark::State& state) {
    vdl::bench::TempFolder folder("tripbench");
    SteppingClock clock;
    ttripcounter::Options o;
    o.clock = &clock;
    o.timer = false;
    auto counter = std::make_unique<ttripcounter>(folder.path(), o);
    int n = 0;
    for (auto _ : state) {
        counter->AddCrossing();
        if (++n == ttripcounter::kBufferRecords) {
            state.PauseTiming();
            counter = std::make_unique<ttripcounter>(folder.path(), o);  // the old one flushes
            n = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_AddCrossing);

// The floor: an uncontended lock around a 32-byte store into a 1,200-record buffer.
void BM_LockAndStore(benchmark::State& state) {
    std::mutex lock;
    std::array<ttripeventrec, 1200> buffer{};
    const auto rec = ttripeventrec::Make(45000.5, 0);
    std::size_t n = 0;
    for (auto _ : state) {
        std::lock_guard guard(lock);
        std::memcpy(&buffer[n], &rec, sizeof rec);
        n = n + 1 == buffer.size() ? 0 : n + 1;
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_LockAndStore);

// Four cameras, 31 days of March 2025, each day an alive entry a minute and 10,000 crossings.
struct Month {
    vdl::bench::TempFolder root{"tripmonth"};
    std::vector<std::filesystem::path> cameras;
    double start = vdl::platform::EncodeDateTime({2025, 3, 1, 0, 0, 0});
    double end = vdl::platform::EncodeDateTime({2025, 3, 31, 23, 59, 59});
    Month() {
        for (int c = 0; c < 4; ++c) {
            cameras.push_back(root.path() / ("cam" + std::to_string(c)));
            std::filesystem::create_directories(cameras.back());
            for (int d = 1; d <= 31; ++d) {
                std::vector<ttripeventrec> day;
                const double midnight = vdl::platform::EncodeDateTime({2025, 3, d, 0, 0, 0});
                for (int m = 0; m < 1440; ++m)
                    day.push_back(ttripeventrec::Make(midnight + m / 1440.0, 1));
                for (int i = 0; i < 10000; ++i)
                    day.push_back(ttripeventrec::Make(midnight + (i * 8.64) / 86400.0, 0));
                std::ofstream f(ttripcounter::TripCounterFileName(cameras.back(), {2025, 3, d}),
                                std::ios::binary);
                f.write(reinterpret_cast<const char*>(day.data()),
                        static_cast<std::streamsize>(day.size() * 32));
            }
        }
    }
};

Month& TheMonth() {
    static Month month;
    return month;
}

void BM_LoadAndBinMonth(benchmark::State& state) {
    Month& m = TheMonth();
    for (auto _ : state) {
        for (const auto& cam : m.cameras) {
            const auto events = vdl::analysis::LoadTripEvents(cam, m.start, m.end);
            benchmark::DoNotOptimize(vdl::analysis::BinTripEvents(events, 60, m.start, m.end));
        }
    }
}
BENCHMARK(BM_LoadAndBinMonth)->Unit(benchmark::kMillisecond);

// The floor: read() of the same files into one buffer.
void BM_PlainReadMonth(benchmark::State& state) {
    Month& m = TheMonth();
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        for (const auto& cam : m.cameras)
            for (const auto& entry : std::filesystem::directory_iterator(cam)) {
                const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
                while (::read(fd, buffer.data(), buffer.size()) > 0) {
                }
                ::close(fd);
            }
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_PlainReadMonth)->Unit(benchmark::kMillisecond);

// Changing the bin size re-bins the loaded events: 17 days at one minute are 24,480 bins.
void BM_Rebin25000(benchmark::State& state) {
    Month& m = TheMonth();
    std::vector<std::vector<vdl::analysis::TripEvent>> loaded;
    for (const auto& cam : m.cameras) loaded.push_back(vdl::analysis::LoadTripEvents(cam, m.start, m.end));
    const double end = m.start + 17 - 1.0 / 86400;
    for (auto _ : state)
        for (const auto& events : loaded) {
            const auto bins = vdl::analysis::BinTripEvents(events, 1, m.start, end);
            if (bins.too_many) state.SkipWithError("too many bins");
            benchmark::DoNotOptimize(bins);
        }
}
BENCHMARK(BM_Rebin25000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
