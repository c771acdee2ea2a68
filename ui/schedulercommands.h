#pragma once
// The scheduler switch (ToolButton1) and its one-second tick. The button passes the operator
// gate; SetSchedulerOn is its prompt-free twin for unattended work (remote commands, start-up,
// going online). Switching on evaluates the schedules at once; afterwards one evaluation
// follows each change of minute, at most one per 60 s. Switching off only stops the tick.
//
// Main thread.
#include <filesystem>
#include <functional>
#include <memory>

#include <QTimer>

#include "alarms/schedules/scheduler.h"
#include "ui/passwordgates.h"

namespace vdl::ui {

inline constexpr const char* kSchedulerOnCaption = "Ajastin päällä";
inline constexpr const char* kSchedulerOffCaption = "Ajastin pois päältä";
inline constexpr int kSchedulerOnImage = 59;
inline constexpr int kSchedulerOffImage = 58;
inline constexpr int kScheduleTickMs = 1000;

class SchedulerCommands {
  public:
    SchedulerCommands(PasswordGates& gates, std::unique_ptr<vdl::alarms::Scheduler> scheduler);
    ~SchedulerCommands();

    // The window draws the button: down or up, caption and image.
    std::function<void(bool on)> ShowButton;

    // ToolButton1 pressed (down) or released: the operator gate first; a refused password puts
    // the button back and raises "Väärä salasana".
    void ToolButton1Click(bool down);
    // The twin without a gate.
    void SetSchedulerOn(bool on);
    bool On() const { return on_; }

    void scheduletimerTimer();
    QTimer& scheduletimer() { return scheduletimer_; }
    vdl::alarms::Scheduler& Schedules() { return *scheduler_; }
    // The close has begun: no tick runs any more; the button keeps its state to be saved.
    void StopForClose();

  private:
    void Switch(bool on);

    PasswordGates& gates_;
    std::unique_ptr<vdl::alarms::Scheduler> scheduler_;
    QTimer scheduletimer_;
    bool on_ = false;
    bool closing_ = false;
};

}  // namespace vdl::ui
