#pragma once
// Times in and out of camera requests: the dates of a camera's saved reply headers
// (header.txt) and the millisecond stamp some camera addresses carry.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace vdl::engine {

enum class HttpDateResult {
    Unchanged,  // no "," or an unknown month: the value is left as it was
    Parsed,     // the value holds the date
    Invalid,    // a part that is not a number, or a date or time that does not exist
};

// Reads an HTTP date such as "Tue, 15 Nov 1994 08:12:31 GMT" into value (days since
// 1899-12-30, the time as written, no zone conversion); the text may carry its header name in
// front ("Date: Tue, ..."). Only Parsed changes value. Never throws.
HttpDateResult ParseHttpDate(std::string_view text, double& value);

struct SavedHeaderTimes {
    double header_date = 0;           // the reply's Date
    double header_last_modified = 0;  // its Last-Modified
};

// The two header times of a saved reply's lines. A line that starts with "date" (any case)
// gives the date, one that starts with "last-modified" the modification time; a line that
// cannot be read stops the scan and keeps what was read before it. A modification time later
// than the reply's own date is taken as that date.
SavedHeaderTimes ReadSavedHeaders(const std::vector<std::string>& lines);
// The same over a header.txt file; a missing or unreadable file gives zeros. Only the start
// of an overlong file is read.
SavedHeaderTimes ReadSavedHeadersFile(const std::filesystem::path& path);

// Decimal whole milliseconds since 1970-01-01 00:00 UTC.
std::string MsSince1970Text(const vdl::platform::Clock& clock);

}  // namespace vdl::engine
