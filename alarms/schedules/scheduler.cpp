/*
 * Turns weekly schedule files into actions on the cameras, the alarm switches and the patrols.
 * Tick notices a new local minute and EvaluateSchedules decides whether enough time has passed,
 * then steers alarms, cameras and patrols in that order. LoadScheduleFiles fills the two lists
 * that the camera and patrol passes read, so it has to run before them. In an evaluation a step
 * that throws is logged and the next one still runs, while the entry points for a single camera
 * let exceptions out.
 */
#include "alarms/schedules/scheduler.h"

#include <chrono>
#include <exception>

#include "alarms/schedules/tschedulerec.h"
#include "platform/error.h"
#include "platform/guard.h"

namespace vdl::alarms {

namespace fs = std::filesystem;

// The clock and both targets are held by reference, so they must outlive the scheduler.
Scheduler::Scheduler(fs::path program_folder, const vdl::platform::Clock& clock,
                     ScheduleTargets& targets, PatrolTarget& patrol)
    : folder_(std::move(program_folder)), clock_(clock), targets_(targets), patrol_(patrol) {}

ScheduleCell Scheduler::CurrentCell() const {
    return CellAt(vdl::platform::ToLocal(clock_.Now()));
}

void Scheduler::Guarded(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        targets_.ErrorLog(e.what());
    } catch (...) {
        targets_.ErrorLog("schedule step failed");
    }
}

void Scheduler::Tick() {
    // Month fits in 12 and day in 31, so two different minutes never share a stamp: 4 March 2026
    // 13:29 gives (24315 * 31 + 4) * 1440 + 809 = 1085428169, and 13:30 gives one more.
    const auto local = vdl::platform::ToLocal(clock_.Now());
    // The minute as a whole stamp: a jump of exactly an hour is a change too.
    const long long minute =
        ((static_cast<long long>(local.year) * 12 + local.month) * 31 + local.day) * 1440LL +
        local.hour * 60 + local.minute;
    if (minute != last_minute_ || !last_run_) {
        EvaluateSchedules();
        // Recorded even when the evaluation was refused as too early, so the next attempt waits
        // for another change of minute.
        last_minute_ = minute;
    }
}

bool Scheduler::EvaluateSchedules() {
    const auto now = clock_.Monotonic();
    if (last_run_ && now - *last_run_ <= std::chrono::seconds(60)) return false;
    Guarded([this] { ApplyAlarmSchedule(); });
    // One listing serves both passes.
    Guarded([this] { LoadScheduleFiles(); });
    Guarded([this] { EachCamera(&Scheduler::ApplyListedCameraSchedule); });
    Guarded([this] { EachCamera(&Scheduler::ApplyListedPatrolSchedule); });
    // This is the time taken before the steps, so their duration does not stretch the interval,
    // and a run with failed steps still counts as a run.
    last_run_ = now;
    return true;
}

void Scheduler::ApplyAlarmSchedule() {
    const fs::path path = folder_ / kAlarmScheduleFile;
    std::error_code ec;
    // With the error code a failed lookup does not throw but counts as no file, which leaves the
    // switches as they are.
    if (!fs::is_regular_file(path, ec)) return;
    const auto rec = ReadScheduleFile(path);
    if (!rec) throw vdl::platform::VdlError("Hälytysaikataulua ei voitu lukea: " + path.string());
    const ScheduleCell cell = CurrentCell();
    const char c = rec->Cell(cell.day, cell.slot);
    // 'L' gives local and master, 'E' remote and master, 'A' all three; another character turns
    // all three off.
    const bool local = c == 'A' || c == 'L';
    const bool remote = c == 'A' || c == 'E';
    targets_.SetAlarmSwitches(local, remote, local || remote);
}

void Scheduler::LoadScheduleFiles() {
    // If this listing throws, both lists keep their earlier contents, and a guarded caller goes on
    // to work from those.
    cameras_ = ListSchedules(folder_, kCameraScheduleMask);
    patrols_ = ListSchedules(folder_, kPatrolScheduleMask);
}

std::optional<char> Scheduler::CameraCell(const ScheduleList& list, const std::string& title,
                                          const char* missing_prefix,
                                          const std::string& camera) {
    // A negative index means no match. The path then becomes the folder itself, which is not a
    // regular file, so the check below returns before the index is used on the records.
    const int index = list.IndexFor(title);
    const fs::path path =
        folder_ / (index < 0 ? std::string() : list.files[static_cast<std::size_t>(index)]);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        targets_.EventLog(std::string(missing_prefix) + " \"" + path.string() +
                          "\" ei löytynyt kameralle \"" + camera + "\"");
        return std::nullopt;
    }
    const auto& rec = list.records[static_cast<std::size_t>(index)];
    if (!rec) throw vdl::platform::VdlError("Aikataulutiedostoa ei voitu lukea: " + path.string());
    const ScheduleCell cell = CurrentCell();
    return rec->Cell(cell.day, cell.slot);
}

void Scheduler::EachCamera(void (Scheduler::*apply)(int)) {
    const int count = targets_.CameraCount();
    for (int n = 1; n <= count; ++n) Guarded([this, n, apply] { (this->*apply)(n); });
    // Comes after the loop because starting a camera marks the cameras busy; only when the whole
    // pass is over can it be told whether one still runs.
    targets_.EndIfIdle();
}

void Scheduler::ApplyCameraSchedules() {
    Guarded([this] { LoadScheduleFiles(); });
    EachCamera(&Scheduler::ApplyListedCameraSchedule);
}

// There is no guard here: a failed listing, a camera that is gone or an unreadable file reaches
// the caller as an exception.
void Scheduler::ApplyCameraSchedule(int number) {
    LoadScheduleFiles();
    ApplyListedCameraSchedule(number);
}

void Scheduler::ApplyListedCameraSchedule(int number) {
    const CameraScheduleSettings cam = targets_.Camera(number);
    if (!cam.follow_schedule) return;
    const auto c = CameraCell(cameras_, cam.schedule_name, "Aikataulutiedosto:", cam.name);
    if (!c) return;
    // -1 stands for "stop", since 0 is itself a valid mode, the one for 'R'.
    int mode = -1;
    if (*c == 'M') mode = kModeForM;
    if (*c == 'O') mode = kModeForO;
    if (*c == 'R') mode = kModeForR;
    if (mode >= 0) {
        // A camera whose connection was lost is started afresh, not only given a mode.
        if (cam.connection_lost) targets_.StopCamera(number);
        targets_.StartCamera(number, mode);
    } else {
        targets_.StopCamera(number);
    }
    targets_.RefreshCamera(number);
}

void Scheduler::ApplyPatrolSchedules() {
    Guarded([this] { LoadScheduleFiles(); });
    EachCamera(&Scheduler::ApplyListedPatrolSchedule);
}

void Scheduler::ApplyPatrolSchedule(int number) {
    LoadScheduleFiles();
    ApplyListedPatrolSchedule(number);
}

void Scheduler::ApplyListedPatrolSchedule(int number) {
    const CameraScheduleSettings cam = targets_.Camera(number);
    if (!cam.patrol_by_schedule) return;
    const auto c = CameraCell(patrols_, cam.patrol_schedule_name,
                              "Partiointiaikataulun tiedosto", cam.name);
    if (!c) return;
    if (*c == 'P') {
        patrol_.StartPatrol(number);
    } else {
        // The patrol is stopped before a preset is sent. '3' stops it and sends preset 3; a space
        // or '9' only stops it.
        patrol_.StopPatrol(number);
        if (*c >= '1' && *c <= '8') patrol_.SendPatrolPreset(number, *c - '0');
    }
    targets_.RefreshCamera(number);
}

}  // namespace vdl::alarms
