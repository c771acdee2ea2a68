// Disk management and backup at the size of a year's recordings.
//
// BM_PrunePassWorker: one prune pass over 50 camera folders of 8,760 hour files each (a year
// of hours), every folder under its quota, so the pass is the listing, the stat of every file
// and the sort: what the worker does every 10 s. BM_FindPrintf lists the same tree with
// `find -printf` (name, size, time of every file) as the floor to compare it with.
//
// BM_PruneTickMainThread: what the 10 s tick costs the main thread with those 50 cameras
// running: gathering each camera's folder, limit and the writers' current files, and starting
// the pass's thread. Only the tick's call is timed; the pass itself runs untimed after it.
//
// BM_BackupTree / BM_CpA: a backup run of a tree of 20 camera folders of 24 hour files of
// 2 MiB (about 1 GB) against `cp -a` of the same tree into an empty folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "bench/benchmain.h"
#include "bench/tempfolder.h"
#include "engine/camera/twebcam.h"
#include "engine/manager/twebcammanager.h"
#include "engine/manager/webcamsdef.h"
#include "engine/settings/tmaincontext.h"
#include "platform/thread/mainthread.h"
#include "recordings/backup/backuprun.h"
#include "recordings/diskman/diskpruner.h"
#include "testing/fakeclock.h"
#include "testing/scriptedprompter.h"
#include "ui/stationdisk.h"
#include "ui/tests/fakestationview.h"
#include "ui/tests/stationkit.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCameras = 50;
constexpr int kHours = 8760;

std::string CamName(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "Cam%02d", i);
    return text;
}

// The year of hour files, made once per run.
const fs::path& YearTree() {
    static vdl::bench::TempFolder folder("vdl-diskman-bench");
    static bool made = false;
    if (!made) {
        for (int c = 1; c <= kCameras; ++c) {
            const fs::path cam = folder.path() / CamName(c);
            fs::create_directories(cam);
            for (int h = 0; h < kHours; ++h) {
                char name[32];
                std::snprintf(name, sizeof name, "2025%02d%02d%02d.mjpg", 1 + h / 744,
                              1 + (h / 24) % 31, h % 24);
                const std::string p = (cam / name).string();
                const int fd = ::open(p.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                if (fd >= 0) ::close(fd);
            }
        }
        made = true;
    }
    return folder.path();
}

std::vector<vdl::rec::PruneCamera> Cameras() {
    std::vector<vdl::rec::PruneCamera> cams;
    for (int c = 1; c <= kCameras; ++c) {
        vdl::rec::PruneCamera cam;
        cam.number = c;
        cam.name = CamName(c);
        cam.folder = (YearTree() / cam.name).string() + "/";
        cam.limit = 1000;
        cams.push_back(cam);
    }
    return cams;
}

void BM_PrunePassWorker(benchmark::State& state) {
    const auto cams = Cameras();
    vdl::rec::DiskPruner pruner({}, vdl::platform::SystemClock());
    for (auto _ : state) benchmark::DoNotOptimize(vdl::rec::PrunePass(pruner, cams, {}));
    state.counters["files"] = static_cast<double>(kCameras) * kHours;
}
BENCHMARK(BM_PrunePassWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindPrintf(benchmark::State& state) {
    const std::string cmd = "find '" + YearTree().string() + "' -printf '%T@ %s %p\\n' >/dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("find failed");
}
BENCHMARK(BM_FindPrintf)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PruneTickMainThread(benchmark::State& state) {
    vdl::bench::TempFolder home("vdl-diskman-station");
    for (int c = 1; c <= kCameras; ++c) {
        auto rec = vdl::engine::twebcamsettings::DefaultSettings(CamName(c));
        rec.SetDataFolder((YearTree() / CamName(c)).string());
        rec.SetDiskLimitOn(true);
        rec.SetDiskLimit(1000);
        (void)vdl::engine::WebcamsDef::InFolder(home.path()).Append(rec);
    }
    vdl::engine::tmaincontext context;
    vdl::testing::FakeClock clock;
    vdl::engine::twebcammanager manager(
        context, home.path().string(), context.Extra1, context.Config,
        [](vdl::engine::twebcam&, vdl::engine::AcquisitionRole) {
            return std::make_unique<vdl::ui::testkit::IdleThread>();
        },
        clock);
    manager.LoadCameras();
    for (int c = 1; c <= manager.Count(); ++c) manager.CameraByIndex(c)->Running = true;
    vdl::ui::testkit::FakeStationView view;
    vdl::testing::ScriptedPrompter prompter;
    vdl::ui::StationDisk disk(context, manager, prompter, view, clock);
    disk.automanagedisktimer().stop();
    for (auto _ : state) {
        disk.automanagedisktimerTimer();
        state.PauseTiming();
        vdl::platform::MainThread::WaitServing([&] { return !disk.PruneRunning(); });
        state.ResumeTiming();
    }
    for (int c = 1; c <= manager.Count(); ++c) manager.CameraByIndex(c)->Running = false;
}
BENCHMARK(BM_PruneTickMainThread)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(20);

// 20 folders of 24 hour files of 2 MiB of data (not sparse: a copy must move the bytes).
const fs::path& DayTree() {
    static vdl::bench::TempFolder folder("vdl-backup-bench");
    static bool made = false;
    if (!made) {
        const std::string block(2 << 20, 'v');
        for (int c = 1; c <= 20; ++c) {
            const fs::path cam = folder.path() / "rec" / CamName(c);
            fs::create_directories(cam);
            for (int h = 0; h < 24; ++h)
                std::ofstream(cam / ("20250101" + std::to_string(10 + h) + ".mjpg")) << block;
        }
        made = true;
    }
    return folder.path();
}

void BM_BackupTree(benchmark::State& state) {
    vdl::rec::BackupJob job;
    job.settings.SetBackupDefaults();
    job.settings.SetWriteLog(false);
    job.base_folder = (DayTree() / "rec").string();
    const fs::path out = DayTree() / "backup";
    job.settings.SetBackupFolder(out.string());
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        ::sync();
        state.ResumeTiming();
        const auto result = vdl::rec::RunBackup(job, vdl::platform::SystemClock(), {});
        if (result.failed) state.SkipWithError("backup failed");
    }
    state.SetBytesProcessed(state.iterations() * 20LL * 24 * (2 << 20));
}
BENCHMARK(BM_BackupTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CpA(benchmark::State& state) {
    const fs::path out = DayTree() / "cpa";
    const std::string cmd =
        "cp -a '" + (DayTree() / "rec").string() + "' '" + out.string() + "' && sync";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        ::sync();
        state.ResumeTiming();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("cp failed");
    }
    state.SetBytesProcessed(state.iterations() * 20LL * 24 * (2 << 20));
}
BENCHMARK(BM_CpA)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // the cameras' status pictures need fonts
    return vdl::bench::RunBenchmarks(argc, argv);
}
