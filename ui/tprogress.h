#pragma once
// The progress window of long operations (JPEG extraction, AVI conversion and export): a bar,
// a label and "Peru", which sets the cancel flag the operation reads between its steps.
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "recordings/player/playerview.h"

namespace vdl::ui {

class Tprogress final : public QDialog, public vdl::rec::ProgressSink {
    Q_OBJECT

  public:
    explicit Tprogress(QWidget* parent = nullptr);

    void Begin(const std::string& caption) override;
    void SetLabel(const std::string& text) override;
    void SetBar(int percent) override;
    bool Cancelled() override;
    void End() override;

    void Button1Click() { cancelled_ = true; }
    bool CancelFlag() const { return cancelled_; }
    QProgressBar& ProgressBar1() { return *bar_; }
    QLabel& Label1() { return *label_; }

  private:
    QProgressBar* bar_;
    QLabel* label_;
    QPushButton* button_;
    bool cancelled_ = false;
};

}  // namespace vdl::ui
