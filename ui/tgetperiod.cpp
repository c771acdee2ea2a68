/*
 * Edits the times of day in two date-times while keeping their dates. Execute puts each time into
 * a picker, runs the dialog modally and, once it is accepted, merges the pickers' times back into
 * the caller's values. The pickers show no date, so the days come from the caller's own doubles.
 */
#include "ui/tgetperiod.h"

#include <QFormLayout>
#include <QPushButton>

#include "platform/datetime.h"
#include "ui/modalrun.h"

namespace vdl::ui {

namespace {

QTime TimeOf(double date_time) {
    const auto t = vdl::platform::DecodeDateTime(date_time);
    return QTime(t.hour, t.minute, t.second);
}

}  // namespace

Tgetperiod::Tgetperiod(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      stp_(new QTimeEdit(this)),
      etp_(new QTimeEdit(this)) {
    setObjectName(QStringLiteral("getperiod"));
    setWindowTitle(QStringLiteral("Valitse aikajakso"));
    stp_->setObjectName(QStringLiteral("stp"));
    etp_->setObjectName(QStringLiteral("etp"));
    stp_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    etp_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Aloitusaika"), stp_);
    layout->addRow(QStringLiteral("Lopettamisaika"), etp_);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    layout->addRow(ok);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
}

// Decodes the number, swaps the time fields and encodes it again, so year, month and day pass
// through. The picker works in whole seconds, so milliseconds are cleared: 2.75 (18:00) with
// 06:00:00 becomes 2.25.
double Tgetperiod::WithTimeOf(double date_time, const QTime& time) {
    auto t = vdl::platform::DecodeDateTime(date_time);
    t.hour = time.hour();
    t.minute = time.minute();
    t.second = time.second();
    t.millisecond = 0;
    return vdl::platform::EncodeDateTime(t);
}

bool Tgetperiod::Execute(double& start, double& end) {
    stp_->setTime(TimeOf(start));
    etp_->setTime(TimeOf(end));
    // Both references are still untouched here, so a false return leaves the caller's period as it
    // was.
    if (!RunModalAccepted(*this)) return false;
    start = WithTimeOf(start, stp_->time());
    end = WithTimeOf(end, etp_->time());
    return true;
}

}  // namespace vdl::ui
