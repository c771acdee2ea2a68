/*
 * Passes the schedules' calls on to the station's camera and alarm commands, its view and its
 * logs, and keeps no schedule state of its own. The camera manager is fetched through a function
 * at each call, so it may be missing: the count is then 0, patrol calls do nothing, and Camera
 * throws.
 */
#include "ui/stationscheduletargets.h"

#include "engine/camera/twebcam.h"
#include "engine/manager/twebcammanager.h"
#include "engine/ptz/setcamerapatrol.h"
#include "platform/error.h"

namespace vdl::ui {

StationScheduleTargets::StationScheduleTargets(
    vdl::engine::tmaincontext& context, CameraCommands& commands, AlarmCommands& alarms,
    BusyState& busy, StationView& view, std::function<vdl::engine::twebcammanager*()> manager)
    : context_(context),
      commands_(commands),
      alarms_(alarms),
      busy_(busy),
      view_(view),
      manager_(std::move(manager)) {}

int StationScheduleTargets::CameraCount() const {
    const auto* m = manager_();
    return m ? m->Count() : 0;
}

vdl::alarms::CameraScheduleSettings StationScheduleTargets::Camera(int number) const {
    auto* m = manager_();
    vdl::engine::twebcam* camera = m ? m->CameraByIndex(number) : nullptr;
    // A missing manager and a number without a camera end in the same error, so the caller never
    // gets blank settings that look like a real camera's.
    if (!camera) throw vdl::platform::VdlError(std::string(vdl::engine::kCameraOutOfRange));
    // One Settings() result serves all the copied fields; the lost connection is the camera's own
    // state and is read separately.
    const auto s = camera->Settings();
    vdl::alarms::CameraScheduleSettings out;
    out.name = s->Name();
    out.follow_schedule = s->FollowSchedule();
    out.schedule_name = s->ScheduleName();
    out.patrol_by_schedule = s->PatrolBySchedule();
    out.patrol_schedule_name = s->PatrolScheduleName();
    out.connection_lost = camera->ConnectionLost.load();
    return out;
}

void StationScheduleTargets::StartCamera(int number, int mode) {
    commands_.SetCameraMode(number, mode);
}

void StationScheduleTargets::StopCamera(int number) {
    commands_.StopCamera(number);
}

void StationScheduleTargets::EndIfIdle() {
    const auto* m = manager_();
    // No manager counts as idle. If a schedule stops two of three running cameras, the count is 1
    // and the busy state stays.
    if (!m || m->RunningCount() == 0) busy_.SetBusyState(kCameraBusyEnd);
}

void StationScheduleTargets::RefreshCamera(int number) {
    // A change to a camera other than the current one needs no status refresh.
    if (number == context_.CurrentCamera.load()) view_.RefreshStatus();
}

// The method names differ by one letter: Enable1Click and Disable1Click serve local, Enabled1Click
// and Disabled1Click serve remote. The master switch comes last, when both are set: (true, false,
// true) calls Enable1Click, Disabled1Click, SwitchAlarms(true).
void StationScheduleTargets::SetAlarmSwitches(bool local, bool remote, bool master) {
    if (local)
        alarms_.Enable1Click();
    else
        alarms_.Disable1Click();
    if (remote)
        alarms_.Enabled1Click();
    else
        alarms_.Disabled1Click();
    alarms_.SwitchAlarms(master);
}

void StationScheduleTargets::EventLog(const std::string& line) {
    context_.EventLog.Add(line);
}

void StationScheduleTargets::ErrorLog(const std::string& line) {
    context_.ErrorLog.Add(line);
}

void StationPatrolTarget::StartPatrol(int number) {
    if (auto* m = manager_()) vdl::engine::SetCameraPatrol(*m, number, true);
}

void StationPatrolTarget::StopPatrol(int number) {
    if (auto* m = manager_()) vdl::engine::SetCameraPatrol(*m, number, false);
}

void StationPatrolTarget::SendPatrolPreset(int number, int preset) {
    auto* m = manager_();
    // Unlike Camera, an unknown number is passed over silently here.
    if (auto* camera = m ? m->CameraByIndex(number) : nullptr) camera->SendPatrolPreset(preset);
}

}  // namespace vdl::ui
