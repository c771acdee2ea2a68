#pragma once
// The main window's side of the alarm manager's local actions: bringing the window up with the
// alarm's camera current, and opening the camera's home page with the desktop's browser.
#include <functional>
#include <string>

#include "alarms/manager/alarmwindow.h"

class QWidget;

namespace vdl::ui {

class MainAlarmWindow final : public vdl::alarms::AlarmWindow {
  public:
    // select_camera makes the one-based camera current and updates the camera-bound views.
    MainAlarmWindow(QWidget& window, std::function<void(int number)> select_camera);

    // Restores a minimised window, raises and activates it (no password is asked), then
    // selects the camera of the zero-based index.
    void ShowAlarmCamera(int index) override;
    // QDesktopServices hands the address to the desktop's opener, which runs detached, so the
    // main thread does not wait for the browser.
    void OpenAddress(const std::string& url) override;
    // The main window's own restore (the windows hidden in the tray come back too); without
    // it the window alone is restored.
    void SetRestore(std::function<void()> restore) { restore_ = std::move(restore); }

  private:
    QWidget& window_;
    std::function<void(int)> select_camera_;
    std::function<void()> restore_;
};

}  // namespace vdl::ui
