/*
 * Builds the week table that the schedule editors share and translates between it and their grids.
 * Selection turns the marked cells into a rectangle for a fill, and ShowGrid paints the result
 * back. The table holds no schedule of its own, so an editor must call ShowGrid after each change
 * to its grid. Buttons made here run their commands behind a guard.
 */
#include "ui/schedules/schedulegriddialog.h"

#include <QHeaderView>

#include "platform/guard.h"

namespace vdl::ui {

using vdl::alarms::kScheduleDays;
using vdl::alarms::kScheduleSlots;

ScheduleGridDialog::ScheduleGridDialog(const char* object_name, const QString& caption,
                                       Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setObjectName(QString::fromLatin1(object_name));
    setWindowTitle(caption);
    body_ = new QVBoxLayout(this);
    // The extra row and column hold the headings, so day and slot cells start at index 1.
    grid_ = new QTableWidget(kScheduleDays + 1, kScheduleSlots + 1, this);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // The whole week fits the window: 48 narrow slot columns beside the day names.
    grid_->horizontalHeader()->setMinimumSectionSize(12);
    grid_->horizontalHeader()->setDefaultSectionSize(18);
    grid_->setColumnWidth(0, 90);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    for (int r = 0; r <= kScheduleDays; ++r)
        for (int c = 0; c <= kScheduleSlots; ++c) {
            auto* item = new QTableWidgetItem(
                QString::fromStdString(vdl::alarms::GridHeading(r, c)));
            // Without the selectable flag a heading can't be marked, which keeps the selected
            // rectangle on day and slot cells.
            if (r == 0 || c == 0) item->setFlags(Qt::ItemIsEnabled);
            grid_->setItem(r, c, item);
        }
    // An hour's heading spans its two half-hours, so "23" fits above narrow columns.
    for (int c = 1; c < kScheduleSlots; c += 2) grid_->setSpan(0, c, 1, 2);
    body_->addWidget(grid_);
    fill_row_ = new QHBoxLayout;
    file_row_ = new QHBoxLayout;
    body_->addLayout(fill_row_);
    body_->addLayout(file_row_);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // 90 for the day names, 48 * 18 = 864 for the slots and 4 to spare make 958. With the scroll
    // bar off, a narrower table would hide the last slots.
    grid_->setMinimumWidth(90 + 48 * 18 + 4);
    resize(1000, 300);
}

vdl::alarms::GridRect ScheduleGridDialog::Selection() const {
    const auto ranges = grid_->selectedRanges();
    if (ranges.isEmpty()) return {};
    // Contiguous selection gives one rectangle, so the first range is all of it. GridRect takes
    // the column before the row, unlike At(r, c).
    const QTableWidgetSelectionRange& r = ranges.first();
    return {r.leftColumn(), r.topRow(), r.rightColumn(), r.bottomRow()};
}

QColor CellColour(char c) {
    switch (c) {
        case 'M': return QColor(0x60, 0xC0, 0x60);
        case 'O': return QColor(0xF0, 0xD0, 0x40);
        case 'R': return QColor(0xE0, 0x50, 0x40);
        case 'P': return QColor(0x50, 0x80, 0xE0);
        case 'L': return QColor(0x90, 0xD0, 0xF0);
        case 'E': return QColor(0xF0, 0xA0, 0x50);
        case 'A': return QColor(0xD0, 0x70, 0xD0);
        case ' ': return QColor(Qt::white);
        default: return QColor(0xB0, 0xC8, 0xF0);  // the presets 1..8
    }
}

// The items are changed in place rather than replaced, so the selection survives and another fill
// can go to the same cells.
void ScheduleGridDialog::ShowGrid(const vdl::alarms::ScheduleGrid& grid) {
    for (int r = 1; r <= kScheduleDays; ++r)
        for (int c = 1; c <= kScheduleSlots; ++c) {
            QTableWidgetItem* item = grid_->item(r, c);
            const char ch = grid.At(r, c);
            item->setText(QString(QChar::fromLatin1(ch)));
            item->setBackground(CellColour(ch));
        }
}

QPushButton* ScheduleGridDialog::AddButton(QBoxLayout* row, const char* name, const QString& text,
                                           const std::function<void()>& command) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default, so Enter could otherwise press one.
    b->setAutoDefault(false);
    // The command is captured by value, because the caller's function object may be gone before
    // the click. The guard hands back an error text, so an exception doesn't pass out into Qt's
    // event handling.
    connect(b, &QPushButton::clicked, this, [this, command] {
        if (auto error = vdl::platform::GuardCommand(command))
            prompter_.ShowMessage(*error, MessageKind::Error);
    });
    row->addWidget(b);
    return b;
}

}  // namespace vdl::ui
