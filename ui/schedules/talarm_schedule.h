#pragma once
// "Hälytysaikataulun editori": the alarm schedule of ALARMS.ASD. Fill buttons " ", "L", "E",
// "A"; EditAlarmSchedule loads, shows modally and saves on "Ok"; "Peru" discards.
#include "ui/schedules/alarmscheduleeditorlogic.h"
#include "ui/schedules/schedulegriddialog.h"

namespace vdl::ui {

class Talarm_schedule : public ScheduleGridDialog {
  public:
    Talarm_schedule(const std::filesystem::path& program_folder, Prompter& prompter,
                    QWidget* parent = nullptr);
    void EditAlarmSchedule();
    AlarmScheduleEditorLogic& Logic() { return logic_; }
    // Loads the file into the grid (the first half of EditAlarmSchedule).
    void LoadForEdit();

  private:
    void Fill(char c);
    AlarmScheduleEditorLogic logic_;
};

}  // namespace vdl::ui
