#pragma once
// The alarm program: started with the arguments "-" + camera name and "-" + camera number.
#include <string>
#include <vector>

#include "alarms/actions/alarmactionhost.h"

namespace vdl::alarms {

void RunAlarmProgram(AlarmRun& run);

std::vector<std::string> AlarmProgramArguments(int camera_number, const std::string& name);

}  // namespace vdl::alarms
