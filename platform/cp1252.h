#pragma once
// Windows-1252 is the character set of every text stored in the station's records and
// definition files; the rest of the program works in UTF-8.
#include <string>
#include <string_view>

namespace vdl::platform {

// Each byte becomes one character; the five bytes Windows-1252 leaves undefined map to
// the C1 control of the same value, so any byte string survives a round trip.
std::string Cp1252ToUtf8(std::string_view bytes);

// Each character becomes one byte; a character Windows-1252 cannot hold becomes '?',
// and a malformed UTF-8 sequence becomes '?' per bad byte.
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace vdl::platform
