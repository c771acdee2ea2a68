#pragma once
// What the schedules steer, behind interfaces the station implements: the cameras and the
// alarm switches (ScheduleTargets) and the cameras' patrols (PatrolTarget). Every operation is
// prompt-free: the scheduler runs unattended.
#include <string>

namespace vdl::alarms {

struct CameraScheduleSettings {
    std::string name;
    bool follow_schedule = false;
    std::string schedule_name;
    bool patrol_by_schedule = false;
    std::string patrol_schedule_name;
    bool connection_lost = false;
};

class ScheduleTargets {
  public:
    virtual ~ScheduleTargets() = default;
    virtual int CameraCount() const = 0;
    // Camera number 1..count; throws when the camera is gone.
    virtual CameraScheduleSettings Camera(int number) const = 0;
    // Adds the 20 ms pacing step and starts the camera in mode (254 motion, 255 monitoring,
    // 0 every frame); a running camera only takes the new mode. Marks the cameras busy.
    virtual void StartCamera(int number, int mode) = 0;
    virtual void StopCamera(int number) = 0;
    // Ends the camera-busy state when no camera runs.
    virtual void EndIfIdle() = 0;
    // The tray icon and, for the current camera, the status panel.
    virtual void RefreshCamera(int number) = 0;
    // The alarm switches, without any gate: local, remote and the master switch.
    virtual void SetAlarmSwitches(bool local, bool remote, bool master) = 0;
    virtual void EventLog(const std::string& line) = 0;
    virtual void ErrorLog(const std::string& line) = 0;
};

class PatrolTarget {
  public:
    virtual ~PatrolTarget() = default;
    // A running patrol is left running.
    virtual void StartPatrol(int number) = 0;
    virtual void StopPatrol(int number) = 0;
    // preset 1..8
    virtual void SendPatrolPreset(int number, int preset) = 0;
};

}  // namespace vdl::alarms
