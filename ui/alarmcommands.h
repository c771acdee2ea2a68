#pragma once
// The main window's alarm commands: the master switch (the alarm button), the local and remote
// switches, deleting the alarms log and the test alarm. The logic keeps the switches' state and
// tells the window what to show through ShowSwitches; the window only draws it.
//
// Main thread.
#include <functional>

#include "engine/settings/tmaincontext.h"
#include "ui/passwordgates.h"
#include "ui/prompter.h"

namespace vdl::alarms {
class talarmmanager;
}

namespace vdl::ui {

inline constexpr const char* kAlarmsOnCaption = "Hälytykset päällä";
inline constexpr const char* kAlarmsOffCaption = "Hälytykset poissa";
inline constexpr int kAlarmsOnImage = 67;
inline constexpr int kAlarmsOffImage = 53;
inline constexpr const char* kDeleteAlarmLogQuestion = "Poista hälytysloki : Vahvista";

// What the window shows of the three switches: the alarm button down or up, and the checked
// radio item of the local and remote alarms.
struct AlarmSwitchState {
    bool alarms_on = false;
    bool local_on = true;
    bool remote_on = true;
    bool operator==(const AlarmSwitchState&) const = default;
};

class AlarmCommands {
  public:
    AlarmCommands(vdl::engine::tmaincontext& context, PasswordGates& gates, Prompter& prompter);

    // The alarm manager the switches act on; nullptr while it does not exist (the switches are
    // then only remembered).
    void SetManager(vdl::alarms::talarmmanager* manager);

    // The window draws the switches: alarmbtn's state, caption and image, and the radio items.
    std::function<void(const AlarmSwitchState&)> ShowSwitches;

    // alarmbtn was pressed (down) or released: the operator gate first; a refused password puts
    // the button back and raises "Väärä salasana".
    void alarmbtnClick(bool down);
    // "Hyväksy hälytykset" / "Passivoi hälytykset".
    void EnableAlarms1Click();
    void DisableAlarms1Click();
    // The button pressed or released from outside through its gate (the start-up switch).
    void SetAlarmsOn(bool on);
    // The prompt-free twin for unattended work (remote commands, the alarm schedule, going
    // online): switches the alarms without any gate; the button follows.
    void SwitchAlarms(bool on);
    // "Paikalliset hälytykset": "Hyväksytty" / "Passivoitu".
    void Enable1Click();
    void Disable1Click();
    // "Etähälytykset": "Hyväksytty" / "Passivoitu".
    void Enabled1Click();
    void Disabled1Click();
    // "Poista hälytysloki": administrator gate, then a Yes/No/Cancel confirmation.
    void DeleteAlarmLog1Click();
    // "Tee testihälytys nykyiselle kameralle": operator gate; errors of the alarm are ignored.
    void GenerateTestAlarmforCurrentCamera1Click();

    const AlarmSwitchState& Switches() const { return state_; }
    // alarmbtn is down (saved as EXTRA1 AlarmsWereOn at close).
    bool AlarmButtonDown() const { return state_.alarms_on; }

  private:
    void Apply(const AlarmSwitchState& state);

    vdl::engine::tmaincontext& context_;
    PasswordGates& gates_;
    Prompter& prompter_;
    vdl::alarms::talarmmanager* manager_ = nullptr;
    AlarmSwitchState state_;
};

}  // namespace vdl::ui
