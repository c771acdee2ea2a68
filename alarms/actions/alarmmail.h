#pragma once
// The alarm mails. A motion alarm sends a series (SendAlarmMails): one SendMotionMail thread
// per picture, a pause apart, each mailing the camera's picture of its own moment. A lost
// connection sends one mail with the last alarm picture (SendConnectionLostMail).
#include "alarms/actions/alarmactionhost.h"

namespace vdl::alarms {

// A damaged record cannot start more mails per alarm than the editor allows.
inline constexpr int kMaxMailsPerAlarm = 20;

void SendAlarmMails(AlarmRun& run);
void SendMotionMail(AlarmRun& run);
void SendConnectionLostMail(AlarmRun& run);

}  // namespace vdl::alarms
