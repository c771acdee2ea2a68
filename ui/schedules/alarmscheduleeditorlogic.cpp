/*
 * Moves the alarm schedule between its one fixed file and an in-memory grid, turning a write
 * failure into a message and a false result.
 */
#include "ui/schedules/alarmscheduleeditorlogic.h"

#include "alarms/schedules/schedulefiles.h"
#include "alarms/schedules/tschedulerec.h"

namespace vdl::ui {

AlarmScheduleEditorLogic::AlarmScheduleEditorLogic(std::filesystem::path program_folder,
                                                   Prompter& prompter)
    : folder_(std::move(program_folder)), prompter_(prompter) {}

std::filesystem::path AlarmScheduleEditorLogic::File() const {
    return folder_ / vdl::alarms::kAlarmScheduleFile;
}

void AlarmScheduleEditorLogic::Load() {
    // FromRecord runs only when the file gave a record, so without this the cells of an earlier
    // load would stay.
    grid_.Clear();
    if (const auto rec = vdl::alarms::ReadScheduleFile(File())) grid_.FromRecord(*rec);
}

bool AlarmScheduleEditorLogic::Save() {
    try {
        vdl::alarms::WriteScheduleFile(File(), grid_.ToRecord(""));
        return true;
    } catch (...) {
        prompter_.ShowMessage(kAlarmScheduleSaveFailed, MessageKind::Error);
        return false;
    }
}

}  // namespace vdl::ui
