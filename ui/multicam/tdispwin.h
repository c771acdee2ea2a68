#pragma once
// A display window: a stay-on-top window with its own camera grid (DrawGrid13, Arial, grid
// lines), one of the eight slots of the main window. Closing it asks the operator's password;
// a refused password keeps it open.
#include <functional>
#include <string>

#include <QWidget>

#include "engine/multicam/dispwinsrecord.h"
#include "ui/liveview/framerules.h"
#include "ui/multicam/multicamgrid.h"

namespace vdl::ui {

class Tdispwin : public QWidget {
    Q_OBJECT
  public:
    Tdispwin(vdl::engine::tmaincontext& context, vdl::engine::twebcammanager& manager,
             DecodedFrames& decoded, int slot, const vdl::engine::DisplayWindowLayout& layout);

    int Slot() const { return slot_; }
    const std::string& Name() const { return name_; }
    MultiCamGrid& Grid() { return *DrawGrid13_; }

    // The operator gate of FormCloseQuery: false when the password was refused.
    std::function<bool()> OperatorGate;
    // FormClose: the window was closed and hidden; its slot is free.
    std::function<void(int slot)> Closed;

    // Rows and columns into the grid, caption, cell size, repaint (on show and resize).
    void FormShow();
    // A frame of any camera: shown in the cells of its camera when the window's own skip
    // counter lets it through (skip_count frames skipped between two shown, the current
    // camera only with skip_current).
    void ShowCameraFrame(const vdl::engine::CameraFrame& frame, bool current, int skip_count,
                         bool skip_current);
    // The window as DISPWINS keeps it: frame position and client size, state, monitor.
    vdl::engine::DisplayWindowLayout Layout() const;
    // Applies a stored state, position and size.
    void ApplyPlacement(const vdl::engine::DisplayWindowLayout& layout);
    // The station's close: no password.
    void CloseWithoutGate();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    int slot_;
    std::string name_;
    MultiCamGrid* DrawGrid13_;
    FrameSkipRules skips_;
    bool without_gate_ = false;
};

}  // namespace vdl::ui
