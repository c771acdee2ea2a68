#pragma once
// The "Ok" (Button1) and "Peru" (Button2) row of the small camera-list dialogs, wired to
// accept and reject.
#include <QDialog>
#include <QDialogButtonBox>

namespace vdl::ui {

QDialogButtonBox* OkPeruButtons(QDialog& dialog);

}  // namespace vdl::ui
