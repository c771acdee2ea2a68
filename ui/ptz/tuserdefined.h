#pragma once
// The stay-on-top "Extrafunktiot" panel: sixteen buttons for the current camera's extra
// functions. Build takes a copy of the camera's entries (caption, hint, enabled); a press sends
// that function through SendExtraKey.
#include <array>
#include <functional>

#include <QDialog>
#include <QPushButton>

#include "engine/camera/textrafunctionrec.h"

namespace vdl::ui {

class Tuserdefined final : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kButtons = 16;

    explicit Tuserdefined(QWidget* parent = nullptr);

    void Build(const std::array<vdl::engine::textrafunctionrec, kButtons>& entries);
    // The button of number n (1..16) was pressed.
    void Bclick(int n);
    QPushButton& Button(int n) { return *buttons_.at(static_cast<std::size_t>(n - 1)); }

    std::function<void(int n)> SendExtraKey;
    // FormClose: the main window releases its udbutton.
    std::function<void()> OnClosed;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    std::array<vdl::engine::textrafunctionrec, kButtons> entries_{};
    std::array<QPushButton*, kButtons> buttons_{};
};

}  // namespace vdl::ui
