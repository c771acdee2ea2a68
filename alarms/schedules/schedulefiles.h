#pragma once
// The schedule files of the program folder: camera schedules "*.sch" and patrol schedules
// "*.psc", names matched in any case and listed sorted without regard to case. Each is listed
// by its title, or by its file name when the title is empty. A title names its file ignoring
// case; of equal titles the one listed last wins.
#include <filesystem>
#include <string>
#include <vector>

namespace vdl::alarms {

inline constexpr const char* kCameraScheduleMask = "*.SCH";
inline constexpr const char* kPatrolScheduleMask = "*.PSC";
inline constexpr const char* kAlarmScheduleFile = "ALARMS.ASD";

struct ScheduleList {
    std::vector<std::string> titles;
    std::vector<std::string> files;
    // The file beside the last title equal to name (any case); "" when none.
    std::string FileFor(const std::string& name) const;
};

// A file that cannot be read whole is listed under its file name, so the camera that names it
// meets its read error in its own step and the other files are still listed.
ScheduleList ListSchedules(const std::filesystem::path& folder, const char* mask);

// Titles compare without regard to case (Unicode case folding of the UTF-8 text).
bool SameTitle(const std::string& a, const std::string& b);

}  // namespace vdl::alarms
