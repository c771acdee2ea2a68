/*
 * Holds the state of the alarm switches and sends each change through Apply, which stores it,
 * copies it to the manager if there is one and has the window redraw. The handlers change one
 * field of a copy of state_, so the other switches keep their values. Password gates signal a
 * refusal by throwing, which ends the command before anything is switched or deleted.
 */
#include "ui/alarmcommands.h"

#include <filesystem>

#include "alarms/manager/talarmmanager.h"

namespace vdl::ui {

AlarmCommands::AlarmCommands(vdl::engine::tmaincontext& context, PasswordGates& gates,
                             Prompter& prompter)
    : context_(context), gates_(gates), prompter_(prompter) {}

void AlarmCommands::SetManager(vdl::alarms::talarmmanager* manager) {
    manager_ = manager;
    // Hands the remembered switches to a manager that arrives after they were set.
    Apply(state_);
}

void AlarmCommands::Apply(const AlarmSwitchState& state) {
    state_ = state;
    if (manager_) {
        manager_->AlarmsOn = state.alarms_on;
        manager_->LocalAlarmsOn = state.local_on;
        manager_->RemoteAlarmsOn = state.remote_on;
    }
    if (ShowSwitches) ShowSwitches(state_);
}

void AlarmCommands::alarmbtnClick(bool down) {
    try {
        gates_.CheckOperatorPassword();
    } catch (...) {
        // The button has already moved under the operator's click: draw it where it was.
        Apply(state_);
        throw;
    }
    AlarmSwitchState next = state_;
    next.alarms_on = down;
    Apply(next);
}

void AlarmCommands::EnableAlarms1Click() {
    gates_.CheckOperatorPassword();
    alarmbtnClick(true);
}

void AlarmCommands::DisableAlarms1Click() {
    gates_.CheckOperatorPassword();
    alarmbtnClick(false);
}

void AlarmCommands::SetAlarmsOn(bool on) {
    alarmbtnClick(on);
}

void AlarmCommands::SwitchAlarms(bool on) {
    AlarmSwitchState next = state_;
    next.alarms_on = on;
    Apply(next);
}

void AlarmCommands::Enable1Click() {
    AlarmSwitchState next = state_;
    next.local_on = true;
    Apply(next);
}

void AlarmCommands::Disable1Click() {
    AlarmSwitchState next = state_;
    next.local_on = false;
    Apply(next);
}

void AlarmCommands::Enabled1Click() {
    AlarmSwitchState next = state_;
    next.remote_on = true;
    Apply(next);
}

void AlarmCommands::Disabled1Click() {
    AlarmSwitchState next = state_;
    next.remote_on = false;
    Apply(next);
}

void AlarmCommands::DeleteAlarmLog1Click() {
    gates_.CheckAdminPassword();
    if (prompter_.Ask(kDeleteAlarmLogQuestion, MessageKind::Warning, Buttons::YesNoCancel) !=
        Answer::Yes)
        return;
    const std::string file = context_.AlarmLog.FileName();
    if (file.empty()) return;
    // An alarm that writes its line meanwhile starts a new log.
    std::error_code ec;
    // With ec, a log that is already gone or cannot be removed ends the command quietly.
    std::filesystem::remove(file, ec);
}

void AlarmCommands::GenerateTestAlarmforCurrentCamera1Click() {
    gates_.CheckOperatorPassword();
    // Read once, so the check and the call use the same camera even if it changes meanwhile.
    // Cameras count from 1 here and from 0 in TestAlarm: camera 3 is passed as 2.
    const int number = context_.CurrentCamera.load();
    if (!manager_ || number < 1) return;
    try {
        manager_->TestAlarm(number - 1);
    } catch (...) {
        // A test alarm that fails shows nothing, as a real one would.
    }
}

}  // namespace vdl::ui
