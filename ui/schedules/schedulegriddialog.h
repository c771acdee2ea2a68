#pragma once
// The common window of the three schedule editors: the 49 x 8 grid StringGrid1 (headings in
// row 0 and column 0), whose selected rectangle the fill buttons write into, and a row of
// buttons. The logic lives in the editors' logic classes; this only draws and forwards.
#include <functional>
#include <string>

#include <QColor>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "alarms/schedules/schedulegrid.h"
#include "ui/prompter.h"

namespace vdl::ui {

// Each cell character has its own background, so a week reads at a glance.
QColor CellColour(char c);

class ScheduleGridDialog : public QDialog {
  public:
    ScheduleGridDialog(const char* object_name, const QString& caption, Prompter& prompter,
                       QWidget* parent);

    QTableWidget* StringGrid1() { return grid_; }
    // The selected rectangle in grid coordinates (the whole grid's first cell when none).
    vdl::alarms::GridRect Selection() const;
    // Shows the headings and the cells of the grid.
    void ShowGrid(const vdl::alarms::ScheduleGrid& grid);

  protected:
    // A button on the fill row or the file row; its command runs inside an error boundary.
    QPushButton* AddButton(QBoxLayout* row, const char* name, const QString& text,
                           const std::function<void()>& command);
    QHBoxLayout* FillRow() { return fill_row_; }
    QHBoxLayout* FileRow() { return file_row_; }
    QVBoxLayout* Body() { return body_; }
    Prompter& prompter_;

  private:
    QTableWidget* grid_;
    QVBoxLayout* body_;
    QHBoxLayout* fill_row_;
    QHBoxLayout* file_row_;
};

}  // namespace vdl::ui
