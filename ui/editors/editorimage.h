#pragma once
// The editors' picture control (Image1): a fixed 320 x 240 picture that reports the mouse in
// picture coordinates.
#include <functional>
#include <optional>
#include <string>

#include <QImage>
#include <QWidget>

#include "ui/prompter.h"

namespace vdl::ui {

class EditorImage : public QWidget {
    Q_OBJECT
  public:
    explicit EditorImage(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

    std::function<void(int x, int y, bool left)> OnDown;
    std::function<void(int x, int y)> OnMove;
    std::function<void(bool left)> OnUp;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QImage picture_;
};

// The last picture of the camera folder as the mask and tripwire editors show it, with the
// editors' messages: nullopt (after "Ota kuva ennen maskin editointia") when there is none; an
// unreadable one is told about and gives a white picture.
std::optional<QImage> EditorPicture(Prompter& prompter, const std::string& camera_folder,
                                    bool turn);

}  // namespace vdl::ui
