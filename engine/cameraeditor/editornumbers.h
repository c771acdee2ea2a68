#pragma once
// The number texts of the camera editor: integers as the operator types them, decimal numbers
// in the station's Finnish format (decimal comma), the refresh interval and the port fields.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vdl::engine {

// Blanks around the text are ignored; an optional sign, then only digits, and the value must
// fit int32. Anything else (empty, "12a", "1.5", a value past int32) is no integer.
std::optional<std::int32_t> ParseIntegerText(std::string_view text);

// A decimal number of seconds with a decimal comma ("0,5", "-2", "12,"), blanks around
// ignored; no exponent, no thousands separator, no point. Returned as whole milliseconds,
// the fraction of a millisecond cut off, computed from the digits so no rounding creeps in;
// nullopt when malformed or beyond int64.
std::optional<std::int64_t> ParseSecondsAsMilliseconds(std::string_view text);

// Milliseconds as seconds the way the station shows them: a decimal comma, no trailing zeros
// of the fraction (500 gives "0,5", 2000 gives "2").
std::string FormatMillisecondsAsSeconds(std::int64_t ms);

// The refresh interval as "Aikaväli" shows it: a value of 1 or more as that number of seconds,
// 0 or less as -value/1000 seconds written as a decimal number (-500 gives "0,5", -2000 gives
// "2,0"), so that the text reads back as the value stored.
std::string RefreshText(std::int32_t refresh);

// The refresh interval typed into "Aikaväli": an integer is stored as it is (seconds); a
// decimal number of seconds that is finite, not negative and whose negated milliseconds fit
// int32 is stored as minus its milliseconds (the fraction of a millisecond cut off). Anything else
// stores nothing (nullopt) and is reported with RefreshRefusal.
std::optional<std::int32_t> RefreshFromText(std::string_view text);
// "<text> ei ole numero".
std::string NotANumberMessage(std::string_view text);

inline constexpr std::int32_t kMaxPort = 65535;

// A port field: nullopt when the text is no integer (the field keeps its value silently);
// an integer outside 0..65535 is kept as such so the caller can refuse it by name.
enum class PortText { kNoInteger, kOutOfRange, kPort };
struct PortParse {
    PortText kind = PortText::kNoInteger;
    std::int32_t port = 0;
};
PortParse ParsePortText(std::string_view text);

}  // namespace vdl::engine
