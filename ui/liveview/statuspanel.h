#pragma once
// The current camera's status panel Panel9: its name (Label2), what it does (Label4), its
// description (Label16), and the mode buttons with the patrol button. The buttons' commands
// belong to the main window, which connects to them by their object names.
#include <QWidget>

class QLabel;
class QToolButton;

namespace vdl::engine {
class twebcam;
class ModelTable;
}  // namespace vdl::engine

namespace vdl::ui {

class StatusPanel : public QWidget {
    Q_OBJECT
  public:
    explicit StatusPanel(QWidget* parent = nullptr);

    // UpdateStatusPanel for the current camera (nullptr: no camera; the panel is left as is).
    // models gives the preset count of the camera's model for the patrol button.
    void Update(const vdl::engine::twebcam* camera, const vdl::engine::ModelTable* models);
    // SelectCamera disables the patrol button before the panel is refreshed.
    void DisablePatrol();

    QToolButton& ModeButton(int mode);  // 255, 254, 253, 0; anything else the stop button
    QToolButton& PatrolButton() { return *patrol_; }

  private:
    QLabel* label2_;
    QLabel* label4_;
    QLabel* label16_;
    QToolButton* mon_;
    QToolButton* motion_;
    QToolButton* no_motion_;
    QToolButton* rec_;
    QToolButton* stop_;
    QToolButton* patrol_;
};

}  // namespace vdl::ui
