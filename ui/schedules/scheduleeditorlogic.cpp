/*
 * Holds a schedule's grid and title and moves them to and from files the user picks. The kind
 * given at construction sets the extension, filter and default name, so one class serves both
 * editors. A load or a save records its path for a later delete and enables the delete button. A
 * cancelled choice returns before anything has changed.
 */
#include "ui/schedules/scheduleeditorlogic.h"

#include <system_error>

#include "alarms/schedules/tschedulerec.h"
#include "platform/error.h"

namespace vdl::ui {

namespace fs = std::filesystem;

const ScheduleFileKind& CameraScheduleKind() {
    static const ScheduleFileKind kind{"sch", "Aikataulut", "schedule.sch"};
    return kind;
}

const ScheduleFileKind& PatrolScheduleKind() {
    static const ScheduleFileKind kind{"psc", "Partiointiaikataulut", "schedule.psc"};
    return kind;
}

ScheduleEditorLogic::ScheduleEditorLogic(ScheduleFileKind kind, fs::path program_folder,
                                         Prompter& prompter)
    : kind_(std::move(kind)), folder_(std::move(program_folder)), prompter_(prompter) {}

void ScheduleEditorLogic::Button4Click() {
    FileChoice choice;
    choice.folder = folder_.string();
    choice.default_name = "*." + kind_.extension;
    choice.filter = kind_.filter_name + " (*." + kind_.extension + ")";
    const auto path = prompter_.ChooseOpenFile(choice);
    if (!path) return;
    const auto rec = vdl::alarms::ReadScheduleFile(*path);
    // Thrown before the title and grid are touched, so a failed read leaves the schedule being
    // edited as it was.
    if (!rec) throw vdl::platform::VdlError("Aikataulua ei voitu lukea: " + *path);
    title = rec->Title();
    grid_.FromRecord(*rec);
    last_loaded_ = *path;
    delete_enabled_ = true;
}

void ScheduleEditorLogic::Button5Click() {
    if (title.empty()) {
        prompter_.ShowMessage(kScheduleNeedsTitle, MessageKind::Information);
        if (FocusTitle) FocusTitle();
        return;
    }
    FileChoice choice;
    choice.folder = folder_.string();
    // Only the file name is proposed, since the folder is set separately: after loading night.sch
    // from a subfolder the choice proposes night.sch.
    choice.default_name =
        last_loaded_.empty() ? kind_.default_name : fs::path(last_loaded_).filename().string();
    choice.filter = kind_.filter_name + " (*." + kind_.extension + ")";
    const auto path = prompter_.ChooseSaveFile(choice);
    if (!path) return;
    vdl::alarms::WriteScheduleFile(*path, grid_.ToRecord(title));
    last_saved_ = *path;
    delete_enabled_ = true;
}

void ScheduleEditorLogic::Button6Click() {
    const std::string file = !last_loaded_.empty() ? last_loaded_ : last_saved_;
    if (file.empty()) {
        prompter_.ShowMessage(kLoadToDelete, MessageKind::Information);
        return;
    }
    const std::string question = std::string(kDeleteScheduleQuestion) + "\"" + title + "\"";
    if (prompter_.Ask(question, MessageKind::Warning, Buttons::YesNoCancel) != Answer::Yes)
        return;
    // With ec, remove reports a failure instead of throwing. It returns false for a file that is
    // already gone, so that case shows the message too.
    std::error_code ec;
    // The names stay: a later save proposes the deleted file's name again.
    if (!fs::remove(file, ec) || ec) prompter_.ShowMessage(kDeleteFailed, MessageKind::Error);
}

}  // namespace vdl::ui
