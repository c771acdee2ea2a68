/*
 * Puts the alarm schedule's file logic behind the shared grid window. Fill buttons write through
 * the logic and redraw. The file is read before the window opens and written after it closes.
 */
#include "ui/schedules/talarm_schedule.h"
#include "ui/modalrun.h"

namespace vdl::ui {

Talarm_schedule::Talarm_schedule(const std::filesystem::path& program_folder, Prompter& prompter,
                                 QWidget* parent)
    : ScheduleGridDialog("alarm_schedule", QStringLiteral("Hälytysaikataulun editori"), prompter,
                         parent),
      logic_(program_folder, prompter) {
    AddButton(FillRow(), "Button1", QStringLiteral("Tyhjä=Ei hälytyksiä"), [this] { Fill(' '); });
    AddButton(FillRow(), "Button7", QStringLiteral("L=Paikalliset hälytykset"),
              [this] { Fill('L'); });
    AddButton(FillRow(), "Button2", QStringLiteral("E=Etähälytykset"), [this] { Fill('E'); });
    AddButton(FillRow(), "Button3", QStringLiteral("A=Kaikki hälytykset"), [this] { Fill('A'); });
    AddButton(FileRow(), "OkButton", QStringLiteral("Ok"), [this] { accept(); });
    AddButton(FileRow(), "CancelButton", QStringLiteral("Peru"), [this] { reject(); });
}

void Talarm_schedule::LoadForEdit() {
    logic_.Load();
    ShowGrid(logic_.Grid());
}

void Talarm_schedule::EditAlarmSchedule() {
    LoadForEdit();
    // The fills have changed only the grid in memory, so leaving by any way but "Ok" keeps the
    // file as it was.
    if (RunModalAccepted(*this)) logic_.Save();
}

void Talarm_schedule::Fill(char c) {
    // The logic's grid changes first, as the table is only a picture of it.
    logic_.Fill(Selection(), c);
    ShowGrid(logic_.Grid());
}

}  // namespace vdl::ui
