#pragma once
// What the schedules steer in the station: its cameras through the prompt-free camera twins,
// the alarm switches through the alarm twin, the logs. The patrol target stays empty until the
// cameras' patrol exists: it does nothing and logs nothing.
//
// Main thread.
#include <functional>

#include "alarms/schedules/scheduletargets.h"
#include "engine/manager/twebcammanager.h"
#include "engine/settings/tmaincontext.h"
#include "ui/alarmcommands.h"
#include "ui/busystate.h"
#include "ui/cameracommands.h"
#include "ui/stationview.h"

namespace vdl::ui {

class StationScheduleTargets final : public vdl::alarms::ScheduleTargets {
  public:
    StationScheduleTargets(vdl::engine::tmaincontext& context, CameraCommands& commands,
                           AlarmCommands& alarms, BusyState& busy, StationView& view,
                           std::function<vdl::engine::twebcammanager*()> manager);

    int CameraCount() const override;
    vdl::alarms::CameraScheduleSettings Camera(int number) const override;
    void StartCamera(int number, int mode) override;
    void StopCamera(int number) override;
    void EndIfIdle() override;
    void RefreshCamera(int number) override;
    void SetAlarmSwitches(bool local, bool remote, bool master) override;
    void EventLog(const std::string& line) override;
    void ErrorLog(const std::string& line) override;

  private:
    vdl::engine::tmaincontext& context_;
    CameraCommands& commands_;
    AlarmCommands& alarms_;
    BusyState& busy_;
    StationView& view_;
    std::function<vdl::engine::twebcammanager*()> manager_;
};

// The patrol schedule moves the cameras' preset patrol through its prompt-free switch.
class StationPatrolTarget final : public vdl::alarms::PatrolTarget {
  public:
    explicit StationPatrolTarget(std::function<vdl::engine::twebcammanager*()> manager)
        : manager_(std::move(manager)) {}
    void StartPatrol(int number) override;
    void StopPatrol(int number) override;
    void SendPatrolPreset(int number, int preset) override;

  private:
    std::function<vdl::engine::twebcammanager*()> manager_;
};

}  // namespace vdl::ui
