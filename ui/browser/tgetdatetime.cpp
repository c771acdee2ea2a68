/*
 * A modal dialog that turns a date picker and a time picker into one date-time number. Execute
 * splits the start value over the pickers, runs the dialog and, when it was accepted, joins them
 * again through Picked.
 */
#include "ui/browser/tgetdatetime.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/datetime.h"
#include "ui/modalrun.h"

namespace vdl::ui {

Tgetdatetime::Tgetdatetime(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tgetdatetime"));
    setWindowTitle(QStringLiteral("Hae päivämäärä ja aika"));
    tpick_ = new QTimeEdit(this);
    tpick_->setObjectName(QStringLiteral("tpick"));
    tpick_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dpick_ = new QDateEdit(this);
    dpick_->setObjectName(QStringLiteral("dpick"));
    dpick_->setDisplayFormat(QStringLiteral("d.M.yyyy"));
    dpick_->setCalendarPopup(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Aika:"), tpick_);
    form->addRow(QStringLiteral("Päivämäärä:"), dpick_);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

double Tgetdatetime::Picked() const {
    const QDate d = dpick_->date();
    const QTime t = tpick_->time();
    // The pickers go down to whole seconds, so the last field is 0. With 5.3.2024 and 14:30:00
    // picked, the fields are 2024, 3, 5, 14, 30, 0, 0.
    return platform::EncodeDateTime({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), 0});
}

// Anything below a second in start is dropped. A dialog closed without being accepted gives
// nullopt, whatever the pickers show.
std::optional<double> Tgetdatetime::Execute(double start) {
    const auto s = platform::DecodeDateTime(start);
    dpick_->setDate(QDate(s.year, s.month, s.day));
    tpick_->setTime(QTime(s.hour, s.minute, s.second));
    if (!RunModalAccepted(*this)) return std::nullopt;
    return Picked();
}

}  // namespace vdl::ui
