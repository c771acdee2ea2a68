#pragma once
// "Muuta virkistystaajuus": the new refresh interval in seconds for the marked cameras. The
// spin control has no range: 0 and negative values are taken as they are.
#include <optional>

#include <QDialog>
#include <QSpinBox>

namespace vdl::ui {

class Tchangerefresh final : public QDialog {
  public:
    explicit Tchangerefresh(QWidget* parent = nullptr);
    // Shows the value; the value on "Ok", nullopt on "Peru".
    std::optional<int> Execute(int seconds);
    QSpinBox& SpinEdit1() { return *SpinEdit1_; }

  private:
    QSpinBox* SpinEdit1_;
};

}  // namespace vdl::ui
