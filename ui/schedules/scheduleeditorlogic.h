#pragma once
// What the camera and patrol schedule editors do, without widgets: the grid and the title,
// loading, saving and deleting a schedule file through the prompter's file choices and
// messages. Saves replace the whole file atomically: a save that dies leaves the old file.
//
// Main thread.
#include <filesystem>
#include <functional>
#include <string>

#include "alarms/schedules/schedulegrid.h"
#include "ui/prompter.h"

namespace vdl::ui {

inline constexpr const char* kScheduleNeedsTitle = "Anna aikataulun nimi";
inline constexpr const char* kLoadToDelete = "Lataa tiedosto poistaaksesi sen";
inline constexpr const char* kDeleteScheduleQuestion = "Oletko varma että haluat poistaa ";
inline constexpr const char* kDeleteFailed = "Ongelma tiedostoa poistettaessa; poista käsin";

// The file kind an editor works on.
struct ScheduleFileKind {
    std::string extension;     // "sch" or "psc"
    std::string filter_name;   // "Aikataulut", "Partiointiaikataulut"
    std::string default_name;  // "schedule.sch", "schedule.psc"
};
const ScheduleFileKind& CameraScheduleKind();
const ScheduleFileKind& PatrolScheduleKind();

class ScheduleEditorLogic {
  public:
    ScheduleEditorLogic(ScheduleFileKind kind, std::filesystem::path program_folder,
                        Prompter& prompter);

    // Focuses the title box (after "Anna aikataulun nimi").
    std::function<void()> FocusTitle;

    // On show: every cell " "; the title and the last file names stay.
    void Show() { grid_.Clear(); }
    void Fill(const vdl::alarms::GridRect& r, char c) { grid_.Fill(r, c); }
    void Button4Click();  // load
    void Button5Click();  // save
    void Button6Click();  // delete

    std::string title;
    const vdl::alarms::ScheduleGrid& Grid() const { return grid_; }
    bool DeleteEnabled() const { return delete_enabled_; }

  private:
    ScheduleFileKind kind_;
    std::filesystem::path folder_;
    Prompter& prompter_;
    vdl::alarms::ScheduleGrid grid_;
    std::string last_loaded_;
    std::string last_saved_;
    bool delete_enabled_ = false;
};

}  // namespace vdl::ui
