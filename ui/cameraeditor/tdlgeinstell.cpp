/*
 * Shows a list of capture device texts in a modal dialog and hands back the index of the one
 * picked. The list keeps the order given, so the index from Choose also fits the caller's vector,
 * and EntryText gives its text.
 */
#include "ui/cameraeditor/tdlgeinstell.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/capture/capturedevices.h"
#include "ui/cameraeditor/editorwidgets.h"
#include "ui/modalrun.h"

namespace vdl::ui {

TDlgEinstell::TDlgEinstell(const std::vector<std::string>& drivers, int selected, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("DlgEinstell"));
    setWindowTitle(QStringLiteral("Capture Driver"));
    auto* top = new QVBoxLayout(this);
    ComboBox1_ = cameraeditor::NamedCombo("ComboBox1", false);
    std::size_t count = 0;
    for (const std::string& d : drivers) {
        // The count is compared before it is raised, so exactly kMaxCaptureDevices entries can get
        // in.
        if (count++ == vdl::engine::capture::kMaxCaptureDevices) break;
        ComboBox1_->addItem(QString::fromStdString(d));
    }
    // Adding items makes the first one current, so an out-of-range selected must clear it
    // explicitly.
    ComboBox1_->setCurrentIndex(selected >= 0 && selected < ComboBox1_->count() ? selected : -1);
    top->addWidget(ComboBox1_);
    QPushButton* ok = nullptr;
    top->addWidget(cameraeditor::OkCancelRow(*this, &ok, QStringLiteral("Peru")));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

std::optional<int> TDlgEinstell::Choose() {
    // Ok with nothing selected counts as no choice, like cancelling.
    if (!RunModalAccepted(*this) || ComboBox1_->currentIndex() < 0) return std::nullopt;
    return ComboBox1_->currentIndex();
}

std::string TDlgEinstell::EntryText(int index) const {
    return ComboBox1_->itemText(index).toStdString();
}

}  // namespace vdl::ui
