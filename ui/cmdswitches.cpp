/*
 * Turns the command-line parameters into a set of flags. Read asks HasCmdSwitch once per switch,
 * and each question scans the whole list, so neither the order nor the repetition of parameters
 * matters.
 */
#include "ui/cmdswitches.h"

#include <QString>

namespace vdl::ui {

bool HasCmdSwitch(const std::vector<std::string>& params, std::string_view switch_text) {
    const QString wanted =
        QString::fromUtf8(switch_text.data(), static_cast<qsizetype>(switch_text.size())).toLower();
    for (const auto& p : params) {
        // Cut after decoding, so "Ä" counts as one character and not as two bytes. "-autodelay5"
        // cut to 10 characters matches "-AUTODELAY"; the shorter "-auto" does not.
        const QString param = QString::fromStdString(p).left(wanted.size()).toLower();
        if (param == wanted) return true;
    }
    return false;
}

CommandSwitches CommandSwitches::Read(const std::vector<std::string>& params) {
    CommandSwitches s;
    s.autodelay = HasCmdSwitch(params, kSwitchAutoDelay);
    // Needs autodelay read first, because a delayed start is also an automatic one.
    s.autostart = s.autodelay || HasCmdSwitch(params, kSwitchAutostart);
    s.minimise = HasCmdSwitch(params, kSwitchMinimise);
    s.alarms = HasCmdSwitch(params, kSwitchAlarms);
    s.scheduler = HasCmdSwitch(params, kSwitchScheduler);
    s.no_password = HasCmdSwitch(params, kSwitchNoPassword);
    return s;
}

}  // namespace vdl::ui
