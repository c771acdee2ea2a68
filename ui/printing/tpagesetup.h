#pragma once
// "Sivun asetukset": pictures per printed page as rows and columns, 1..6 each.
#include <QDialog>

class QSpinBox;

namespace vdl::ui {

class Tpagesetup final : public QDialog {
    Q_OBJECT
  public:
    explicit Tpagesetup(QWidget* parent = nullptr);
    // Shows the window modally with these values; true on "Ok", the values updated.
    bool EditLayout(int& rows, int& columns);

    QSpinBox* SpinEdit1() const { return rows_; }
    QSpinBox* SpinEdit2() const { return columns_; }

  private:
    QSpinBox* rows_ = nullptr;
    QSpinBox* columns_ = nullptr;
};

}  // namespace vdl::ui
