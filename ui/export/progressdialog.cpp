/*
 * Shows an export's progress in a QProgressDialog that Prepare creates and Hide destroys. Outside
 * that span the other calls do nothing, and Cancelled reports false.
 */
#include "ui/export/progressdialog.h"

namespace vdl::ui {

void ProgressDialog::Prepare(const std::string& caption) {
    dialog_ = std::make_unique<QProgressDialog>(parent_);
    dialog_->setObjectName(QStringLiteral("Tprogress"));
    dialog_->setCancelButtonText(QStringLiteral("Peru"));
    dialog_->setRange(0, 100);
    // Without these two, reaching 100 would reset and hide the dialog, and the reset would also
    // clear a pending "Peru".
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog_->setWindowTitle(QString::fromStdString(caption));
    dialog_->setLabelText({});
}

void ProgressDialog::ShowIfHidden() {
    if (dialog_ && !dialog_->isVisible()) dialog_->show();
}

void ProgressDialog::SetBar(int percent) {
    if (dialog_) dialog_->setValue(percent);
}

void ProgressDialog::SetLabel(const std::string& text) {
    if (dialog_) dialog_->setLabelText(QString::fromStdString(text));
}

bool ProgressDialog::Cancelled() const {
    return dialog_ && dialog_->wasCanceled();
}

void ProgressDialog::Hide() {
    dialog_.reset();
}

}  // namespace vdl::ui
