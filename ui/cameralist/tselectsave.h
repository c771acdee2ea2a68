#pragma once
// "Muuta tallennusasetuksia": the recording mode for the marked cameras, one radio button
// per mode (0, 255, 254, 253).
#include <array>
#include <optional>

#include <QDialog>
#include <QRadioButton>

namespace vdl::ui {

class Tselectsave final : public QDialog {
  public:
    explicit Tselectsave(QWidget* parent = nullptr);
    // Selects the mode's button (another value selects none); on "Ok" the selected button's
    // mode, or the given mode when none is selected; nullopt on "Peru".
    std::optional<int> Execute(int mode);
    // The two halves of Execute around the modal run.
    void Show(int mode);
    int Chosen(int mode) const;
    QRadioButton& Button(int mode);

    static constexpr std::array<int, 4> kModes = {0, 255, 254, 253};

  private:
    std::array<QRadioButton*, 4> buttons_{};
};

}  // namespace vdl::ui
