#pragma once
// The station's command-line switches. A switch is present when any parameter, cut to the
// switch's length and lower-cased, equals the lower-cased switch: any letter case counts, and
// so do characters after the switch. Lower-casing is Unicode's, so "-AUTOKÄYNNISTYS" typed
// as "-autokäynnistys" on a UTF-8 command line matches.
#include <string>
#include <string_view>
#include <vector>

namespace vdl::ui {

inline constexpr const char* kSwitchAutostart = "-AUTOKÄYNNISTYS";
inline constexpr const char* kSwitchAutoDelay = "-AUTODELAY";
inline constexpr const char* kSwitchMinimise = "-PIENENNÄ";
inline constexpr const char* kSwitchAlarms = "-HÄLYTYKSET";
inline constexpr const char* kSwitchScheduler = "-AJASTIN";
inline constexpr const char* kSwitchNoPassword = "-NOPASSWORD";

// params: the parameters after the program's own name, UTF-8.
bool HasCmdSwitch(const std::vector<std::string>& params, std::string_view switch_text);

struct CommandSwitches {
    bool autostart = false;  // "-AUTOKÄYNNISTYS", or "-AUTODELAY"
    bool autodelay = false;
    bool minimise = false;
    bool alarms = false;
    bool scheduler = false;
    bool no_password = false;

    static CommandSwitches Read(const std::vector<std::string>& params);
    // Stage two's delay after the window is shown.
    int StageTwoDelayMs() const { return autodelay ? 20000 : 1000; }
};

}  // namespace vdl::ui
