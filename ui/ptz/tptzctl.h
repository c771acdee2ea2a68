#pragma once
// The stay-on-top "PTZ" window: ten buttons that steer the current camera (pan, tilt, home,
// zoom, focus) and its preset list. It sends nothing itself: its buttons hand the model's keys
// to the pan-tilt-zoom senders. What it enables and sends is PtzPanel's.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include <QComboBox>
#include <QDialog>
#include <QToolButton>

#include "engine/ptz/ptzpanel.h"
#include "engine/ptz/ptzsender.h"

namespace vdl::engine {
class PtzCameraSource;
class tmaincontext;
}  // namespace vdl::engine

namespace vdl::ui {

class Tptzctl final : public QDialog {
    Q_OBJECT

  public:
    Tptzctl(vdl::engine::tmaincontext& context, vdl::engine::PtzCameraSource& cameras,
            vdl::engine::PtzSender& sender, QWidget* parent = nullptr);

    // Refills the window for the current camera (any change of the current camera, and every
    // showing).
    void UpdateControls();
    int ModelIndex() const { return panel_.ModelIndex(); }
    const vdl::engine::PtzPanel& Panel() const { return panel_; }

    QToolButton& SpeedButton(int n) { return *buttons_.at(static_cast<std::size_t>(n - 1)); }
    QComboBox& ComboBox1() { return *combo_; }
    // SpeedButtonNClick and ComboBox1Change.
    void SpeedButtonClick(int n);
    void ComboBox1Change(int index);
    // FormKeyDown: the arrows act as the direction buttons; the key is not consumed.
    void FormKeyDown(int key_code);

    // FormClose: the main window releases its ptzbtn.
    std::function<void()> OnClosed;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    vdl::engine::tmaincontext& context_;
    vdl::engine::PtzCameraSource& cameras_;
    vdl::engine::PtzSender& sender_;
    vdl::engine::PtzPanel panel_;
    std::array<QToolButton*, vdl::engine::PtzPanel::kButtons> buttons_{};
    QComboBox* combo_ = nullptr;
    bool filling_ = false;
};

// Qt's key to the station's arrow key codes (37..40); 0 for any other key.
int ArrowKeyCode(int qt_key);

}  // namespace vdl::ui
