#pragma once
// Finnish formats the station shows and writes: dates d.M.yyyy, times HH:mm:ss (24-hour),
// numbers with a decimal comma.
#include <string>

#include "platform/datetime.h"

namespace vdl::platform {

std::string FormatShortDate(const LocalDateTime& t);   // "5.3.2026"
std::string FormatLongDate(const LocalDateTime& t);    // "torstai 5. maaliskuuta 2026"
std::string FormatShortTime(const LocalDateTime& t);   // "09:07"
std::string FormatLongTime(const LocalDateTime& t);    // "09:07:03"
std::string FormatDateTime(const LocalDateTime& t);    // "5.3.2026 09:07:03"
std::string FormatDecimal(double value, int decimals); // "12,3"

}  // namespace vdl::platform
