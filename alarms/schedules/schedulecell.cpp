/*
 * Turns a local time into a schedule's day and half-hour slot.
 */
#include "alarms/schedules/schedulecell.h"

namespace vdl::alarms {

ScheduleCell CellAt(const vdl::platform::LocalDateTime& t) {
    // DayOfWeek counts 1 = Sunday .. 7 = Saturday.
    const int sunday_first = vdl::platform::DayOfWeek(t);
    const int day = sunday_first == 1 ? 7 : sunday_first - 1;
    // 14:30 gives 14 * 2 + 1 = 29.
    return {day, t.hour * 2 + (t.minute >= 30 ? 1 : 0)};
}

}  // namespace vdl::alarms
