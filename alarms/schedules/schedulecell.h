#pragma once
// The cell of a schedule that applies at a local time: the day with Monday = 1 .. Sunday = 7
// and the half-hour slot. At midnight the next day's row applies (Sunday 23:59 is day 7 slot
// 47, Monday 00:00 day 1 slot 0).
#include "platform/datetime.h"

namespace vdl::alarms {

struct ScheduleCell {
    int day = 1;
    int slot = 0;
    friend bool operator==(const ScheduleCell&, const ScheduleCell&) = default;
};

ScheduleCell CellAt(const vdl::platform::LocalDateTime& t);

}  // namespace vdl::alarms
