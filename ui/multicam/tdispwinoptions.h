#pragma once
// "Luo Näyttöikkunan lisävalinnat": the name, rows and columns of a new display window.
#include <optional>
#include <string>

#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>

namespace vdl::ui {

struct DisplayWindowOptions {
    std::string name;
    int rows = 2;
    int cols = 2;
};

// Names are cut to this many characters.
inline constexpr int kDisplayWindowNameMax = 127;

class Tdispwinoptions : public QDialog {
    Q_OBJECT
  public:
    explicit Tdispwinoptions(QWidget* parent = nullptr);

    // Offers "Window <slot>" with a 2 x 2 grid; nullopt on "Peru".
    std::optional<DisplayWindowOptions> AskOptions(int slot);

    QLineEdit& NameEdit() { return *Edit1_; }
    QSpinBox& RowsEdit() { return *SpinEdit1_; }
    QSpinBox& ColsEdit() { return *SpinEdit2_; }

  private:
    QLineEdit* Edit1_;
    QSpinBox* SpinEdit1_;
    QSpinBox* SpinEdit2_;
};

}  // namespace vdl::ui
