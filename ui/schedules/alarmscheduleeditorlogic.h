#pragma once
// The alarm schedule editor's logic: ALARMS.ASD of the program folder into the grid (a missing
// or unreadable file leaves every cell " "), and back as a record with an empty title on "Ok".
//
// Main thread.
#include <filesystem>

#include "alarms/schedules/schedulegrid.h"
#include "ui/prompter.h"

namespace vdl::ui {

inline constexpr const char* kAlarmScheduleSaveFailed = "Ongelmia tallennettaessa hälytysaikataulua";

class AlarmScheduleEditorLogic {
  public:
    AlarmScheduleEditorLogic(std::filesystem::path program_folder, Prompter& prompter);
    void Load();
    void Fill(const vdl::alarms::GridRect& r, char c) { grid_.Fill(r, c); }
    // "Ok": writes the file; a failure shows its message. True when written.
    bool Save();
    const vdl::alarms::ScheduleGrid& Grid() const { return grid_; }
    std::filesystem::path File() const;

  private:
    std::filesystem::path folder_;
    Prompter& prompter_;
    vdl::alarms::ScheduleGrid grid_;
};

}  // namespace vdl::ui
