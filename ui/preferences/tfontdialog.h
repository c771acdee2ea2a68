#pragma once
// "Valitse fontti": Qt's font dialog embedded in our own, with a colour button beside it, since
// a caption's font has a colour and Qt's dialog has none.
#include <QDialog>

#include "ui/prompter.h"

class QFontDialog;
class QPushButton;

namespace vdl::ui {

class Tfontdialog final : public QDialog {
  public:
    explicit Tfontdialog(QWidget* parent = nullptr);

    // Opens with the choice; the answer on "Ok", nullopt when cancelled.
    std::optional<FontChoice> Execute(const std::string& title, const FontChoice& start);

    // The controls, for the window's tests.
    QFontDialog& FontPart() { return *font_; }
    void SetColour(std::uint32_t bgr);
    std::uint32_t Colour() const { return colour_; }
    FontChoice Current() const;

  private:
    void ChooseColour();

    QFontDialog* font_ = nullptr;
    QPushButton* colour_button_ = nullptr;
    std::uint32_t colour_ = 0;
};

}  // namespace vdl::ui
