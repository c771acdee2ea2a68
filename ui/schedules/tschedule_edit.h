#pragma once
// "Aikataulueditori": the camera schedule editor. Fill buttons " ", "M", "O", "R"; the title in
// Edit1; load, save and delete of ".sch" files in the program folder; "Sulje" closes.
#include <QLineEdit>

#include "ui/schedules/scheduleeditorlogic.h"
#include "ui/schedules/schedulegriddialog.h"

namespace vdl::ui {

class Tschedule_edit : public ScheduleGridDialog {
  public:
    Tschedule_edit(const std::filesystem::path& program_folder, Prompter& prompter,
                   QWidget* parent = nullptr);
    ScheduleEditorLogic& Logic() { return logic_; }
    // On show: headings, every cell " "; the title stays.
    void FormShow();

  protected:
    // The patrol editor shares the window with its own kind and buttons.
    Tschedule_edit(const char* object_name, const QString& caption, ScheduleFileKind kind,
                   const std::filesystem::path& program_folder, Prompter& prompter,
                   QWidget* parent);
    void Fill(char c);
    void AddFileButtons();
    void Refresh();

    ScheduleEditorLogic logic_;
    QLineEdit* Edit1_ = nullptr;
    QPushButton* Button6_ = nullptr;
};

}  // namespace vdl::ui
