#pragma once
// Date-and-time texts of the recording files: the hour-file stamp "YYYYMMDDHH" that names a
// file and the 14-digit frame stamp "YYYYMMDDhhmmss", both of local time. Date-times are the
// stored kind (days since 1899-12-30, platform/datetime.h).
#include <string>
#include <string_view>

#include "platform/datetime.h"

namespace vdl::rec {

// 0..99 as two digits with a leading zero; anything else throws "Twostring out of range".
std::string TwoDigits(int n);

// "YYYYMMDDHH": the name of the hour file a frame of this moment goes to.
std::string HourFileStamp(const platform::LocalDateTime& t);
std::string HourFileStamp(double datetime);

// "YYYYMMDDhhmmss" (milliseconds are dropped, not rounded).
std::string TimestampText(const platform::LocalDateTime& t);
std::string TimestampText(double datetime);

// The first 14 characters as a stamp. Seconds that are not digits count as 0; any other
// fault (too short, a field that is not digits, a date or time that does not exist) gives 0.
double ParseTimestamp(std::string_view text);

// True when both texts hold the same 14-character stamp.
bool SameTimestamp(std::string_view a, std::string_view b);

// The start of the hour a file holds, from a name that begins "YYYYMMDDHH" (a folder in
// front of it is ignored); 0 when the name does not begin that way.
double HourFileStartTime(std::string_view name);

}  // namespace vdl::rec
