#pragma once
// An export's progress window: a bar, a label and "Peru", kept above the other windows. The
// dialog lives from Prepare to Hide only: QProgressDialog shows itself on a timer of its own,
// which must not outlive the export.
#include <memory>

#include <QProgressDialog>

#include "ui/export/exportprogress.h"

namespace vdl::ui {

class ProgressDialog final : public ExportProgress {
  public:
    explicit ProgressDialog(QWidget* parent = nullptr) : parent_(parent) {}
    void Prepare(const std::string& caption) override;
    void ShowIfHidden() override;
    void SetBar(int percent) override;
    void SetLabel(const std::string& text) override;
    bool Cancelled() const override;
    void Hide() override;

  private:
    QWidget* parent_;
    std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace vdl::ui
