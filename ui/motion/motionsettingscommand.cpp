#include "ui/motion/motionsettingscommand.h"

#include <utility>

#include "ui/modalrun.h"

namespace vdl::ui {

MotionSettingsCommand::MotionSettingsCommand(
    vdl::engine::tmaincontext& context, PasswordGates& gates,
    std::function<vdl::analysis::tmotionsettingsrec(int, bool)> edit,
    std::function<void(int)> set_marks)
    : context_(context), gates_(gates), edit_(std::move(edit)), set_marks_(std::move(set_marks)) {}

void MotionSettingsCommand::MotionDetectionSettings1Click() {
    gates_.CheckOperatorPassword();
    gates_.CheckAdminPassword();
    Edit(true);
}

void MotionSettingsCommand::MMLEDGauge5Click() {
    gates_.CheckOperatorPassword();
    context_.ShiftState = 0;
    Edit(false);
}

void MotionSettingsCommand::Edit(bool basic) {
    // The camera threads take the settings only as a whole new snapshot.
    const vdl::analysis::tmotionsettingsrec record = edit_(context_.CurrentCamera.load(), basic);
    if (CloseBegun()) return;  // the station's close ended the window: it gave no settings
    context_.MotionSettings.Set(record);
    if (set_marks_) set_marks_(4 * record.Threshold());
}

}  // namespace vdl::ui
