#pragma once
// The scheduler's evaluation: once a minute the alarm schedule, the camera schedules and the
// patrol schedules are applied for the current half-hour cell.
//
// The 60 s guard runs on the monotonic clock (setting the wall clock back or forward neither
// stalls nor doubles runs); the minute change and the cell come from the local time. Nothing
// missed in a jump or a suspend is replayed: the cell is the one of the time of evaluation.
//
// Main thread.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "alarms/schedules/schedulecell.h"
#include "alarms/schedules/schedulefiles.h"
#include "alarms/schedules/scheduletargets.h"
#include "platform/clock.h"

namespace vdl::alarms {

inline constexpr int kModeForM = 254;
inline constexpr int kModeForO = 255;
inline constexpr int kModeForR = 0;

class Scheduler {
  public:
    Scheduler(std::filesystem::path program_folder, const vdl::platform::Clock& clock,
              ScheduleTargets& targets, PatrolTarget& patrol);

    // The scheduler was switched on: the next tick evaluates whatever the time.
    void ForceNextEvaluation() { last_run_.reset(); }
    // One tick: evaluates on a change of minute or when forced.
    void Tick();
    // One evaluation, unless 60 s or less have passed since the previous one. True when it ran.
    bool EvaluateSchedules();

    void ApplyAlarmSchedule();
    void LoadScheduleFiles();
    void ApplyCameraSchedules();
    // One camera with the files listed afresh (the camera editor's hook).
    void ApplyCameraSchedule(int number);
    void ApplyPatrolSchedules();
    void ApplyPatrolSchedule(int number);

    ScheduleCell CurrentCell() const;
    const ScheduleList& CameraSchedules() const { return cameras_; }
    const ScheduleList& PatrolSchedules() const { return patrols_; }

  private:
    // The passes use the records read by the listing of the same evaluation: each file is
    // read once per evaluation, not once more per camera.
    // One applier for every camera, each in its own guard; then the busy state ends when no
    // camera runs.
    void EachCamera(void (Scheduler::*apply)(int));
    void ApplyListedCameraSchedule(int number);
    void ApplyListedPatrolSchedule(int number);
    // The cell's character of the named schedule for the camera; nothing when the file is
    // missing (the events-log line is written).
    std::optional<char> CameraCell(const ScheduleList& list, const std::string& title,
                                   const char* missing_prefix, const std::string& camera);
    void Guarded(const std::function<void()>& step);

    std::filesystem::path folder_;
    const vdl::platform::Clock& clock_;
    ScheduleTargets& targets_;
    PatrolTarget& patrol_;
    ScheduleList cameras_;
    ScheduleList patrols_;
    std::optional<vdl::platform::Clock::MonoTime> last_run_;
    long long last_minute_ = -1;
};

}  // namespace vdl::alarms
