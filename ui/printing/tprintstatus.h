#pragma once
// "Tulostuksen tila": the printer object's grid, orientation and the page in progress, with
// "Peruuta tulostus" and "Lähetä tulostimelle" while a page holds pictures.
#include <QDialog>

#include "recordings/printing/tacprinter.h"

class QLabel;
class QPushButton;

namespace vdl::ui {

class Tprintstatus final : public QDialog {
    Q_OBJECT
  public:
    explicit Tprintstatus(QWidget* parent = nullptr);
    // Fills the window from the printer object and shows it modally.
    void ShowFor(vdl::rec::tacprinter& printer);
    // Fills the window without showing it (what ShowFor shows).
    void Fill(vdl::rec::tacprinter& printer);

  private:
    vdl::rec::tacprinter* printer_ = nullptr;
    QLabel* Image1_ = nullptr;
    QLabel* orientation_ = nullptr;
    QLabel* columns_ = nullptr;
    QLabel* rows_ = nullptr;
    QLabel* per_page_ = nullptr;
    QLabel* used_ = nullptr;
    QPushButton* Button2_ = nullptr;
    QPushButton* Button3_ = nullptr;
};

}  // namespace vdl::ui
