#pragma once
// The schedule files of the program folder: camera schedules "*.sch" and patrol schedules
// "*.psc", names matched in any case and listed sorted without regard to case. Each is listed
// by its title, or by its file name when the title is empty. A title names its file ignoring
// case; of equal titles the one listed last wins.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "alarms/schedules/tschedulerec.h"

namespace vdl::alarms {

inline constexpr const char* kCameraScheduleMask = "*.SCH";
inline constexpr const char* kPatrolScheduleMask = "*.PSC";
inline constexpr const char* kAlarmScheduleFile = "ALARMS.ASD";

struct ScheduleList {
    std::vector<std::string> titles;
    std::vector<std::string> files;
    // The record read while listing; nothing for a file that could not be read whole.
    std::vector<std::optional<tschedulerec>> records;
    // The titles case-folded once, for the lookups of every camera.
    std::vector<QString> folded;
    // The index of the last title equal to name (any case); -1 when none.
    int IndexFor(const std::string& name) const;
    // The file beside the last title equal to name; "" when none.
    std::string FileFor(const std::string& name) const;
};

// A file that cannot be read whole is listed under its file name, so the camera that names it
// meets its read error in its own step and the other files are still listed.
ScheduleList ListSchedules(const std::filesystem::path& folder, const char* mask);

// Titles compare without regard to case (Unicode case folding of the UTF-8 text).
bool SameTitle(const std::string& a, const std::string& b);

}  // namespace vdl::alarms
