#pragma once
// "Partiointiaikataulun editori": the patrol schedule editor. Fill buttons " ", "P" and the
// preset speed buttons "1".."8"; load, save and delete of ".psc" files.
#include "ui/schedules/tschedule_edit.h"

namespace vdl::ui {

class Tpatrol_schedule_edit : public Tschedule_edit {
  public:
    Tpatrol_schedule_edit(const std::filesystem::path& program_folder, Prompter& prompter,
                          QWidget* parent = nullptr);
    // A speed button "1".."8": its number into the selected cells.
    void SpeedButton1Click(int preset);
};

}  // namespace vdl::ui
