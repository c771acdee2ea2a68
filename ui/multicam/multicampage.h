#pragma once
// TabSheet1 "Monikam.": the multi-camera grid DrawGrid13 and its timed rotation through the
// enabled cameras ("Kierrätä kuvia joka" SpinEdit1 "Sekuntia"). The rotation period lives in
// BACKUP_SETTINGS +832, negative while the rotation is off.
#include <functional>

#include <QCheckBox>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>

#include "ui/multicam/multicamgrid.h"

namespace vdl::ui {

inline constexpr int kRotationMinSeconds = 1;
inline constexpr int kRotationMaxSeconds = 300;

class MultiCamPage : public QWidget {
    Q_OBJECT
  public:
    MultiCamPage(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager& manager,
                 DecodedFrames& decoded, QWidget* parent = nullptr);

    // The operator gate: false when the password was refused.
    void SetOperatorGate(std::function<bool()> gate) { gate_ = std::move(gate); }
    // Makes a camera the main window's current one (and updates the camera forms).
    std::function<void(int n)> SelectCamera;

    MultiCamGrid& Grid() { return *DrawGrid13_; }
    QCheckBox& RotateBox() { return *rotatecheckbox_; }
    QSpinBox& Period() { return *SpinEdit1_; }
    QTimer& RotateTimer() { return autorotatetimer_; }

    // Start-up: the stored period; a positive one checks the box through its click handler.
    void ApplyRotationSetting(int stored);
    // Start-up and the preferences: rows and columns into the grid, cells 1, 2, 3, ...
    void ApplyGridSize(int rows, int cols);

    void rotatecheckboxClick();
    void SpinEdit1Change();
    void autorotatetimerTimer();
    // A left press on a cell showing camera n.
    void DrawGrid13MouseDown(int n);

  private:
    bool Gate() const { return !gate_ || gate_(); }
    void StorePeriod();

    vdl::engine::tmaincontext& context_;
    vdl::engine::twebcammanager& manager_;
    std::function<bool()> gate_;
    MultiCamGrid* DrawGrid13_;
    QCheckBox* rotatecheckbox_;
    QSpinBox* SpinEdit1_;
    QTimer autorotatetimer_;
};

}  // namespace vdl::ui
