/*
 * Asks for the name, rows and columns of a new display window in a modal dialog. The constructor
 * builds the fields once; AskOptions refills them, runs the dialog and reads them back, so one
 * dialog can be used again and again.
 */
#include "ui/multicam/tdispwinoptions.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/multicam/cellmatrix.h"
#include "ui/modalrun.h"

namespace vdl::ui {

Tdispwinoptions::Tdispwinoptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dispwinoptions"));
    setWindowTitle(QStringLiteral("Luo Näyttöikkunan lisävalinnat"));
    Edit1_ = new QLineEdit(this);
    Edit1_->setObjectName(QStringLiteral("Edit1"));
    Edit1_->setMaxLength(kDisplayWindowNameMax);
    // Rows and columns share this builder and so the same limits: no count outside 1 to
    // kMaxGridSide can leave the dialog.
    const auto side = [this](const char* name) {
        auto* spin = new QSpinBox(this);
        spin->setObjectName(QString::fromLatin1(name));
        spin->setRange(1, vdl::engine::kMaxGridSide);
        spin->setValue(2);
        return spin;
    };
    SpinEdit1_ = side("SpinEdit1");
    SpinEdit2_ = side("SpinEdit2");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nimi"), Edit1_);
    form->addRow(QStringLiteral("Rivien lukum."), SpinEdit1_);
    form->addRow(QStringLiteral("Sarakkeiden lukum."), SpinEdit2_);
    auto* hint =
        new QLabel(QStringLiteral("Raahaa kamerat uuteen Näyttöikkunaan, kun se aukeaa"), this);
    hint->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Button1"));
    // Enter in the name field then accepts the dialog.
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Peru"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("Button2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addWidget(buttons);
}

std::optional<DisplayWindowOptions> Tdispwinoptions::AskOptions(int slot) {
    // Refilled at each call, so nothing typed for an earlier window carries over; slot 3 offers
    // "Window 3".
    Edit1_->setText(QStringLiteral("Window %1").arg(slot));
    SpinEdit1_->setValue(2);
    SpinEdit2_->setValue(2);
    if (!RunModalAccepted(*this)) return std::nullopt;
    // The cut counts UTF-16 units, not bytes: 127 letters "ä" pass whole and become 254 bytes of
    // UTF-8. An emptied name is returned as it is.
    return DisplayWindowOptions{Edit1_->text().left(kDisplayWindowNameMax).toStdString(),
                                SpinEdit1_->value(), SpinEdit2_->value()};
}

}  // namespace vdl::ui
