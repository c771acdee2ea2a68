// One scheduler evaluation on the main thread with 64 cameras and 100 schedule files (50
// camera, 50 patrol), beside the floor: reading those 100 files once. Goal: under 5 ms and
// within 3x the floor.
#include <benchmark/benchmark.h>

#include <string>

#include "alarms/schedules/scheduler.h"
#include "alarms/schedules/schedulefiles.h"
#include "alarms/schedules/tschedulerec.h"
#include "bench/tempfolder.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

using namespace vdl::alarms;

constexpr int kCameras = 64;
constexpr int kFiles = 50;  // of each kind

// Plays both the camera and the patrol side for the scheduler. Switching calls are only counted,
// so the time measured holds no work of real cameras.
struct NoTargets final : ScheduleTargets, PatrolTarget {
    int CameraCount() const override { return kCameras; }
    CameraScheduleSettings Camera(int n) const override {
        CameraScheduleSettings c;
        c.name = "Kamera" + std::to_string(n);
        c.follow_schedule = true;
        // The names must match the titles Folder writes. With more cameras than files the
        // remainder makes some share a schedule: camera 53 asks for Aikataulu 3, as camera 3 does.
        c.schedule_name = "Aikataulu " + std::to_string(n % kFiles);
        c.patrol_by_schedule = n % 2 == 0;
        c.patrol_schedule_name = "Partio " + std::to_string(n % kFiles);
        return c;
    }
    void StartCamera(int, int) override { ++calls; }
    void StopCamera(int) override { ++calls; }
    void EndIfIdle() override {}
    void RefreshCamera(int) override {}
    void SetAlarmSwitches(bool, bool, bool) override { ++calls; }
    void EventLog(const std::string&) override {}
    void ErrorLog(const std::string&) override {}
    void StartPatrol(int) override { ++calls; }
    void StopPatrol(int) override { ++calls; }
    void SendPatrolPreset(int, int) override { ++calls; }
    long calls = 0;
};

struct Folder {
    vdl::bench::TempFolder dir{"vdl-schedules"};
    Folder() {
        const char letters[] = " MOR";
        for (int i = 0; i < kFiles; ++i) {
            tschedulerec rec = tschedulerec::Blank();
            // Each cell takes the letter after its neighbour's, the blank included: in file 0, day
            // 1, cell 0 has index 1, M, and cell 1 has O. No schedule is one long unchanged
            // stretch.
            for (int d = 1; d <= 7; ++d)
                for (int s = 0; s < 48; ++s) rec.SetCell(d, s, letters[(d + s + i) % 4]);
            rec.SetTitle("Aikataulu " + std::to_string(i));
            WriteScheduleFile(dir.path() / ("camera" + std::to_string(i) + ".sch"), rec);
            // The grid is kept and only the title changes, so a patrol file has the same cells as
            // its camera file.
            rec.SetTitle("Partio " + std::to_string(i));
            WriteScheduleFile(dir.path() / ("patrol" + std::to_string(i) + ".psc"), rec);
        }
        WriteScheduleFile(dir.path() / kAlarmScheduleFile, tschedulerec::Blank());
    }
};

void BM_ReadScheduleFilesOnce(benchmark::State& state) {
    Folder folder;
    for (auto _ : state) {
        std::size_t n = 0;
        // Listing the folder is timed too, so the floor covers finding the files as well as
        // reading them.
        for (const char* mask : {kCameraScheduleMask, kPatrolScheduleMask})
            for (const auto& name : vdl::platform::ListFiles(folder.dir.path(), mask))
                n += ReadScheduleFile(folder.dir.path() / name).has_value();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReadScheduleFilesOnce)->Unit(benchmark::kMicrosecond);

void BM_EvaluateSchedules(benchmark::State& state) {
    Folder folder;
    NoTargets targets;
    // The folder and targets are declared first so that they outlive the scheduler. One object
    // fills both target roles, and its count covers both.
    Scheduler scheduler(folder.dir.path(), vdl::platform::SystemClock(), targets, targets);
    for (auto _ : state) {
        // Requested before each tick, so that a pass does not depend on how much time has gone by
        // since the last evaluation.
        scheduler.ForceNextEvaluation();
        scheduler.Tick();
    }
    benchmark::DoNotOptimize(targets.calls);
}
BENCHMARK(BM_EvaluateSchedules)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
