/*
 * Asks for one number of seconds in a modal dialog. Execute sets the starting value, runs the
 * dialog and returns the number, or nothing when it was not accepted.
 */
#include "ui/cameralist/tchangerefresh.h"

#include <limits>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/cameralist/okperubuttons.h"
#include "ui/modalrun.h"

namespace vdl::ui {

Tchangerefresh::Tchangerefresh(QWidget* parent) : QDialog(parent), SpinEdit1_(new QSpinBox(this)) {
    setObjectName(QStringLiteral("changerefresh"));
    setWindowTitle(QStringLiteral("Muuta virkistystaajuus"));
    SpinEdit1_->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1_->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Uusi virkistystaajuus :"), this));
    row->addWidget(SpinEdit1_);
    row->addWidget(new QLabel(QStringLiteral("Sekuntia"), this));
    QDialogButtonBox* buttons = OkPeruButtons(*this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

std::optional<int> Tchangerefresh::Execute(int seconds) {
    SpinEdit1_->setValue(seconds);
    if (!RunModalAccepted(*this)) return std::nullopt;
    // Takes in text that was typed but not yet turned into a value, so that value() returns what
    // the user sees.
    SpinEdit1_->interpretText();
    return SpinEdit1_->value();
}

}  // namespace vdl::ui
