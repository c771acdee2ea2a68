#pragma once
// "Lataa kamerat...": the small tool window without border icons shown while the camera list
// loads, with a 0..100 bar and a centred label.
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QString>

namespace vdl::ui {

class Tloadingwc final : public QDialog {
  public:
    explicit Tloadingwc(QWidget* parent = nullptr);

    // Record n of total: the bar at n / total x 100 (cut, and 0 for a total of 0), the label
    // "Lataa kameraa" + n + " - " + total; repainted at once.
    void ShowProgress(int n, int total);
    static int Percent(int n, int total);
    static QString LabelText(int n, int total);

    int Position() const { return ProgressBar1_->value(); }
    QString Label() const { return Label1_->text(); }

  private:
    QProgressBar* ProgressBar1_;
    QLabel* Label1_;
};

}  // namespace vdl::ui
