#pragma once
// What the station's logic needs of its main window. The window implements it; tests give a
// recording fake, so start-up, commands and close run without widgets.
#include <string>

#include "engine/camera/camerahost.h"

namespace vdl::engine {
class twebcammanager;
}

namespace vdl::ui {

// The window's placement as CONFIG and EXTRA keep it: state 0 normal (with the size), 1
// minimised, 2 maximised.
struct WindowPlacement {
    int state = 0;
    int width = 0;
    int height = 0;
    int thumbnail_panel_width = 0;
};

class StationView {
  public:
    virtual ~StationView() = default;

    // Cursor and the "Pysäytän kamerat..." wait window.
    virtual void SetHourglass(bool on) = 0;
    virtual void ShowWaitWindow(bool on) = 0;
    // Lets pending events run (the commands pump where the station always did).
    virtual void PumpMessages() = 0;

    // Status panel and tray icon; the thumbnail grid and the multi-camera grid.
    virtual void RefreshStatus() = 0;
    virtual void RefreshGrids() = 0;
    // Live view emptied; the delayed re-layout.
    virtual void ClearLiveView() = 0;
    virtual void StartResizeTimer() = 0;

    // The two "Kirjaudu ulos" controls; ToolButton9's busy picture.
    virtual void ShowLogOffControls(bool visible) = 0;
    virtual void ShowCameraBusy(bool busy) = 0;

    // Makes camera n (one-based) the current camera and updates the camera forms.
    virtual void SelectCamera(int number) = 0;
    // The camera list was (re)loaded: size the grids for it.
    virtual void CameraListLoaded(int count) = 0;
    // The scheduler button is down.
    virtual bool SchedulerOn() const = 0;
    // Opens a web address with the desktop's browser, off the main thread.
    virtual void OpenAddress(const std::string& url) = 0;
    virtual void Minimise() = 0;
    // The overall frame-rate text, and its menu item's check mark.
    virtual void SetOfpsText(const std::string& text) = 0;
    virtual void SetOfpsChecked(bool checked) = 0;

    // Start-up and close.
    virtual void ApplyPlacement(const WindowPlacement& placement) = 0;
    virtual WindowPlacement CurrentPlacement() const = 0;
    virtual void ShowCameraFolder(const std::string& text) = 0;  // Label27
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetThumbnailCellSize(int width, int height) = 0;
    virtual void ApplyHiddenPanels(bool thumbnails, bool main_panel, bool toolbars) = 0;
    // Bits per pixel of the screen; throws when it cannot be told.
    virtual int MeasureColourDepth() const = 0;

    // The camera manager exists: the views that show its cameras can be made.
    virtual void ManagerCreated(vdl::engine::twebcammanager& manager) = 0;
    // The camera manager's events.
    virtual void FrameArrived(const vdl::engine::CameraFrame& frame) = 0;
    virtual void CameraStateChanged(int index, int code) = 0;
};

}  // namespace vdl::ui
