#pragma once
// What the alarm manager needs of the main window; the window implements it. Main thread.
#include <string>

namespace vdl::alarms {

class AlarmWindow {
  public:
    virtual ~AlarmWindow() = default;
    // Restores and shows the main window and its display windows (without asking for a
    // password), makes the camera current and updates the camera-bound forms.
    virtual void ShowAlarmCamera(int index) = 0;
    // Opens an address with the desktop's browser, off the main thread.
    virtual void OpenAddress(const std::string& url) = 0;
};

}  // namespace vdl::alarms
