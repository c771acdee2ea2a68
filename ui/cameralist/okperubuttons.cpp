/*
 * Builds a dialog's button row and ties it to the dialog's own accept and reject. The row is a
 * child of the dialog, which owns it, but the caller must still place it in a layout.
 */
#include "ui/cameralist/okperubuttons.h"

#include <QPushButton>

namespace vdl::ui {

QDialogButtonBox* OkPeruButtons(QDialog& dialog) {
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("Button1"));
    buttons->addButton(QStringLiteral("Peru"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("Button2"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

}  // namespace vdl::ui
