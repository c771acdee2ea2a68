#pragma once
// "Valitse pienkuvan koko": six buttons showing a picture at six thumbnail sizes, and "Peru".
// A click closes the dialog with the clicked button's own size, which becomes the size of the
// thumbnail cells.
#include <optional>
#include <utility>

#include <QDialog>
#include <QImage>

class QToolButton;

namespace vdl::ui {

struct ThumbSizeButton {
    const char* name;
    int picture_width, picture_height;
    int width, height;  // the button, and the cell size it stands for
};
inline constexpr ThumbSizeButton kThumbSizeButtons[] = {
    {"b1", 320, 240, 332, 266}, {"b2", 240, 180, 252, 206}, {"b3", 160, 120, 172, 146},
    {"b6", 100, 75, 112, 101},  {"b4", 80, 60, 92, 86},     {"b5", 48, 36, 60, 62},
};

class Tselthumbsize final : public QDialog {
  public:
    explicit Tselthumbsize(QWidget* parent = nullptr);

    // Draws the picture into the buttons and shows the dialog; the chosen size, or nullopt
    // for "Peru".
    std::optional<std::pair<int, int>> Execute(const QImage& picture);
    void Fill(const QImage& picture);
    // The size of the button last clicked (0 x 0 before any).
    std::pair<int, int> Chosen() const { return chosen_; }
    QToolButton* Button(const char* name) const;

  private:
    std::pair<int, int> chosen_{0, 0};
};

}  // namespace vdl::ui
