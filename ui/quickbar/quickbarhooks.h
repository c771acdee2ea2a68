#pragma once
// What the quick bar reaches in the main window. Each may be left unset (nothing happens).
#include <functional>
#include <string>

#include <QImage>

namespace vdl::ui {

struct QuickBarHooks {
    // Shows the main window and brings it to the front.
    std::function<void()> ShowMainWindow;
    // Makes the camera the current one (SelectCamera, then UpdateCameraForms).
    std::function<void(int camera)> SelectCamera;
    std::function<void()> StartAllCameras;     // "Käynnistä kaikki"
    std::function<void()> StopAllCameras;      // "Pysäytä kaikki"
    std::function<void()> RestoreMainWindow;   // "Palauta Vardolin"
    std::function<void()> CloseMainWindow;     // the program's own close
    std::function<void()> StartCurrentCamera;  // the recording-mode command, mode 2
    std::function<void()> StopCurrentCamera;
    std::function<void()> EditCamera;          // the camera editor of the current camera
    // The bar closed itself from its menu (the main window forgets it).
    std::function<void()> CameraBarClosed;
    std::function<bool(int kind)> SetBusyState;
    // The status panel and the tray icon after the bar started or stopped cameras.
    std::function<void()> RefreshStatus;
    std::function<void(const std::string& url)> OpenAddress;
    std::function<void(const std::string& text)> ShowMessage;
    // The picture of the live view (the current camera's last frame).
    std::function<QImage()> CurrentPicture;
};

}  // namespace vdl::ui
