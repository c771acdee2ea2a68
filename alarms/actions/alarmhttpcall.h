#pragma once
// The alarm HTTP request: GET "http://" + the configured address with "%CAMNUM%" and
// "%CAMNAME%" filled in, through the station's proxy when one is set. The reply is not looked
// at. One request runs at a time for the whole station (HttpCallBusy).
#include <string>

#include "alarms/actions/alarmactionhost.h"

namespace vdl::alarms {

void CallAlarmUrl(AlarmRun& run);

// The request address of the alarm: "http://" + the expanded text.
std::string AlarmUrl(const talarmsettingsrec& settings, int camera_number, std::string_view name);

}  // namespace vdl::alarms
