/*
 * Lets the user edit a period as two pairs of date and time fields. Date-times are split into the
 * fields by Show and joined again by Take; Open and Read do this for both ends. GetPeriod places
 * the modal run between them, so the caller's values change only after acceptance. Open and Read
 * also work by themselves, without running the dialog.
 */
#include "ui/tripanalysis/tgetdatetimeperiod.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "platform/datetime.h"
#include "ui/modalrun.h"

namespace vdl::ui {

namespace {

using vdl::platform::DecodeDateTime;
using vdl::platform::EncodeDateTime;
using vdl::platform::LocalDateTime;

// The whole part of the number gives the date and the fraction the time: 1.5 fills the fields with
// 31.12.1899 and 12:00:00. Fractions of a second are not shown.
void Show(double t, QDateEdit* date, QTimeEdit* time) {
    const LocalDateTime d = DecodeDateTime(t);
    date->setDate(QDate(d.year, d.month, d.day));
    time->setTime(QTime(d.hour, d.minute, d.second));
}

double Take(const QDateEdit* date, const QTimeEdit* time) {
    const QDate d = date->date();
    const QTime t = time->time();
    // The braces fill the fields in their declared order, year down to second, so that order
    // matters here. The pickers hold whole seconds, so a fraction in the value first shown does
    // not come back.
    return EncodeDateTime({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()});
}

}  // namespace

Tgetdatetimeperiod::Tgetdatetimeperiod(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("getdatetimeperiod"));
    setWindowTitle(QStringLiteral("Hae päivä / aikaväli"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The pickers are passed as references to pointers, so the lambda sets the members themselves.
    // They are created without a parent and become children of the dialog when the form joins its
    // layout below.
    const auto pair = [&](const char* date_name, const char* time_name, const QString& label,
                          QDateEdit*& date, QTimeEdit*& time) {
        date = new QDateEdit;
        date->setObjectName(QString::fromLatin1(date_name));
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("d.M.yyyy"));
        time = new QTimeEdit;
        time->setObjectName(QString::fromLatin1(time_name));
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        auto* row = new QHBoxLayout;
        row->addWidget(date);
        row->addWidget(time);
        form->addRow(label, row);
    };
    pair("sd", "st", QStringLiteral("Alku"), sd_, st_);
    pair("ed", "et", QStringLiteral("Loppu"), ed_, et_);
    top->addLayout(form);
    auto* buttons = new QDialogButtonBox;
    auto* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto* cancel = buttons->addButton(QStringLiteral("Peru"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(buttons);
}

void Tgetdatetimeperiod::Open(double start, double end) {
    Show(start, sd_, st_);
    Show(end, ed_, et_);
}

void Tgetdatetimeperiod::Read(double& start, double& end) const {
    start = Take(sd_, st_);
    end = Take(ed_, et_);
}

bool Tgetdatetimeperiod::GetPeriod(double& start, double& end) {
    // Open takes copies, so leaving through "Peru" keeps the caller's two numbers.
    Open(start, end);
    if (!RunModalAccepted(*this)) return false;
    Read(start, end);
    return true;
}

}  // namespace vdl::ui
