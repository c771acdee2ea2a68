/*
 * Keeps one process-wide close flag and runs dialogs between two checks of it.
 */
#include "ui/modalrun.h"

#include <atomic>

#include <QDialog>

namespace vdl::ui {

namespace {

std::atomic<bool> g_close_begun{false};

}  // namespace

bool CloseBegun() {
    return g_close_begun.load();
}

void SetCloseBegun(bool begun) {
    g_close_begun = begun;
}

std::optional<int> RunModal(QDialog& dialog) {
    if (CloseBegun()) return std::nullopt;
    const int code = dialog.exec();
    if (CloseBegun()) return std::nullopt;
    return code;
}

bool RunModalAccepted(QDialog& dialog) {
    // An empty optional equals no dialog code, so the close counts as not accepted.
    return RunModal(dialog) == QDialog::Accepted;
}

}  // namespace vdl::ui
