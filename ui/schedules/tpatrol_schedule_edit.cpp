/*
 * Adds the patrol fills to the shared schedule editor, which supplies the title, file commands and
 * redrawing.
 */
#include "ui/schedules/tpatrol_schedule_edit.h"

#include <QLabel>

namespace vdl::ui {

Tpatrol_schedule_edit::Tpatrol_schedule_edit(const std::filesystem::path& program_folder,
                                             Prompter& prompter, QWidget* parent)
    : Tschedule_edit("patrol_schedule_edit", QStringLiteral("Partiointiaikataulun editori"),
                     PatrolScheduleKind(), program_folder, prompter, parent) {
    AddButton(FillRow(), "Button1", QStringLiteral("Tyhjä=Ei partiota"), [this] { Fill(' '); });
    AddButton(FillRow(), "Button7", QStringLiteral("P=Vartio"), [this] { Fill('P'); });
    FillRow()->addWidget(new QLabel(QStringLiteral("Siirry esiasetukseen #"), this));
    for (int preset = 1; preset <= 8; ++preset) {
        // A local string is enough for the name, since AddButton makes its own QString from it.
        const std::string name = "SpeedButton" + std::to_string(preset);
        QPushButton* b = AddButton(FillRow(), name.c_str(), QString::number(preset),
                                   [this, preset] { SpeedButton1Click(preset); });
        b->setMaximumWidth(28);
    }
    // Must precede FormShow, whose refresh uses the delete button made here.
    AddFileButtons();
    FormShow();
}

void Tpatrol_schedule_edit::SpeedButton1Click(int preset) {
    // The cell holds the digit character, not the number: preset 3 is stored as '3'.
    Fill(static_cast<char>('0' + preset));
}

}  // namespace vdl::ui
