#pragma once
// "Tietoa Vardolinista": the product picture, the product name with its version, a link line
// to the product's web page and "Ok".
#include <QDialog>
#include <functional>
#include <string>

namespace vdl::ui {

class TAboutBox final : public QDialog {
    Q_OBJECT

  public:
    // open_page opens the product's web page (nothing when no site is set).
    TAboutBox(const std::string& site, std::function<void()> open_page, QWidget* parent = nullptr);
};

// The built-in picture of the about box and the splash window (364 x 160).
QPixmap ProductPicture();

}  // namespace vdl::ui
