#pragma once
// "TilaLEDin värit": the legend of the grid's status LEDs, shown modally.
#include <QDialog>

namespace vdl::ui {

class Tledcolors final : public QDialog {
  public:
    explicit Tledcolors(QWidget* parent = nullptr);
};

}  // namespace vdl::ui
