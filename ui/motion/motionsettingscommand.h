#pragma once
// "Liiketunnistuksen asetukset..." of the main window: behind the operator and administrator
// gates, the motion settings window edits the basic settings (opened on the current camera),
// and what it returns becomes the program's basic motion settings; the motion gauge's marks
// move to the score at which motion now counts (four times the threshold).
#include <functional>

#include "analysis/tmotionsettingsrec.h"
#include "engine/settings/tmaincontext.h"
#include "ui/passwordgates.h"

namespace vdl::ui {

class MotionSettingsCommand {
  public:
    // edit: the window's Edit (camera number, basic flag); set_marks: both gauge marks.
    MotionSettingsCommand(vdl::engine::tmaincontext& context, PasswordGates& gates,
                          std::function<vdl::analysis::tmotionsettingsrec(int, bool)> edit,
                          std::function<void(int)> set_marks);

    // Raises VdlError when a gate refuses; nothing is opened or changed then.
    void MotionDetectionSettings1Click();
    // A click on the motion gauge: the operator gate only; the remembered shift state is
    // cleared and the window edits the settings without the basic flag.
    void MMLEDGauge5Click();

  private:
    void Edit(bool basic);

    vdl::engine::tmaincontext& context_;
    PasswordGates& gates_;
    std::function<vdl::analysis::tmotionsettingsrec(int, bool)> edit_;
    std::function<void(int)> set_marks_;
};

}  // namespace vdl::ui
