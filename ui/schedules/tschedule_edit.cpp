/*
 * Joins the title box, grid and file buttons to the schedule logic. Each button changes the logic
 * first and then calls Refresh, which copies its state back to the widgets. Typing in the title
 * box goes the other way, straight into the logic. The protected constructor adds no buttons, so a
 * derived editor can put its own fills in place.
 */
#include "ui/schedules/tschedule_edit.h"

#include <QLabel>

namespace vdl::ui {

Tschedule_edit::Tschedule_edit(const char* object_name, const QString& caption,
                               ScheduleFileKind kind, const std::filesystem::path& program_folder,
                               Prompter& prompter, QWidget* parent)
    : ScheduleGridDialog(object_name, caption, prompter, parent),
      logic_(std::move(kind), program_folder, prompter) {
    auto* title_row = new QHBoxLayout;
    title_row->addWidget(new QLabel(QStringLiteral("Otsikko:"), this));
    Edit1_ = new QLineEdit(this);
    Edit1_->setObjectName(QStringLiteral("Edit1"));
    Edit1_->setMaxLength(255);
    title_row->addWidget(Edit1_);
    Body()->insertLayout(0, title_row);
    // Keeps the logic's title in step with each keystroke, so a save needs no read of the box.
    connect(Edit1_, &QLineEdit::textChanged, this,
            [this](const QString& t) { logic_.title = t.toStdString(); });
    logic_.FocusTitle = [this] { Edit1_->setFocus(); };
}

Tschedule_edit::Tschedule_edit(const std::filesystem::path& program_folder, Prompter& prompter,
                               QWidget* parent)
    : Tschedule_edit("schedule_edit", QStringLiteral("Aikataulueditori"), CameraScheduleKind(),
                     program_folder, prompter, parent) {
    AddButton(FillRow(), "Button1", QStringLiteral("Tyhjä=Pois päältä"), [this] { Fill(' '); });
    AddButton(FillRow(), "Button2", QStringLiteral("M=Liiketunnisus"), [this] { Fill('M'); });
    AddButton(FillRow(), "Button7", QStringLiteral("O = Tarkkailu"), [this] { Fill('O'); });
    AddButton(FillRow(), "Button3", QStringLiteral("R=Talleta"), [this] { Fill('R'); });
    // Creates Button6_, which is null until then and which FormShow reaches through Refresh, so
    // the two calls can't be swapped.
    AddFileButtons();
    FormShow();
}

void Tschedule_edit::AddFileButtons() {
    AddButton(FileRow(), "Button4", QStringLiteral("Lataa aikataulu..."), [this] {
        // If the load throws, Refresh is skipped and the button's guard shows the error; the grid
        // and title haven't changed.
        logic_.Button4Click();
        Refresh();
    });
    AddButton(FileRow(), "Button5", QStringLiteral("Tallenna aikataulu..."), [this] {
        logic_.Button5Click();
        Refresh();
    });
    Button6_ = AddButton(FileRow(), "Button6", QStringLiteral("Poista aikataulu"), [this] {
        logic_.Button6Click();
        Refresh();
    });
    AddButton(FileRow(), "Button8", QStringLiteral("Sulje"), [this] { accept(); });
}

void Tschedule_edit::FormShow() {
    logic_.Show();
    Refresh();
}

void Tschedule_edit::Fill(char c) {
    logic_.Fill(Selection(), c);
    Refresh();
}

void Tschedule_edit::Refresh() {
    ShowGrid(logic_.Grid());
    const QString title = QString::fromStdString(logic_.title);
    // Setting the text moves the cursor to the end, so it is done only when the title really
    // differs, as after a load.
    if (Edit1_->text() != title) Edit1_->setText(title);
    Button6_->setEnabled(logic_.DeleteEnabled());
}

}  // namespace vdl::ui
