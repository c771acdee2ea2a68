#pragma once
// What the station's start-up and close ask of the multi-camera page and the display windows
// (the main window implements it). Main thread only.
#include "engine/settings/tregconfig.h"

namespace vdl::ui {

class MultiCamSide {
  public:
    virtual ~MultiCamSide() = default;

    // Start-up: "Monikam." instead of "Kuva" when it was open at the last close.
    virtual void ShowMultiCameraTab(bool on) = 0;
    virtual bool MultiCameraTabActive() const = 0;
    // Start-up: the stored rotation period (BACKUP_SETTINGS +832), and the grid's rows and
    // columns with the cells 1, 2, 3, ...
    virtual void ApplyRotationSetting(int stored) = 0;
    virtual void ApplyMultiCamGrid(int rows, int cols) = 0;
    // Stage two re-creates the stored windows; the close stores them, then closes them.
    virtual void RestoreDisplayWindows(const vdl::engine::DispWinsImage& image) = 0;
    virtual vdl::engine::DispWinsImage SaveDisplayWindows() const = 0;
    virtual void CloseDisplayWindows() = 0;
};

}  // namespace vdl::ui
