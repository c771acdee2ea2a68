#pragma once
// The alarm manager's window and sound for station tests: they record what they were asked.
#include <string>
#include <vector>

#include "alarms/manager/alarmsound.h"
#include "alarms/manager/alarmwindow.h"

namespace vdl::ui::testkit {

class FakeAlarmWindow : public vdl::alarms::AlarmWindow {
  public:
    void ShowAlarmCamera(int index) override { shown.push_back(index); }
    void OpenAddress(const std::string& url) override { opened.push_back(url); }
    std::vector<int> shown;
    std::vector<std::string> opened;
};

class FakeAlarmSound : public vdl::alarms::AlarmSound {
  public:
    void Play(const std::string& file) override { played.push_back(file); }
    std::vector<std::string> played;
};

}  // namespace vdl::ui::testkit
