#include "engine/cameraeditor/editornumbers.h"

#include <cmath>
#include <limits>

#include "platform/finnish.h"

namespace vdl::engine {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::int32_t> ParseIntegerText(std::string_view text) {
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() ||
        value < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<double> ParseFinnishDecimal(std::string_view text) {
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double value = 0;
    double scale = 1;
    bool digits = false, comma = false;
    for (char c : text) {
        if (c == ',' && !comma) {
            comma = true;
        } else if (IsDigit(c)) {
            digits = true;
            if (comma) {
                scale /= 10;
                value += (c - '0') * scale;
            } else {
                value = value * 10 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    // A long run of digits overflows to infinity; that is no number the station can keep.
    if (!digits || !std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

std::string FormatFinnishNumber(double value) {
    std::string text = platform::FormatDecimal(value, 3);
    const auto comma = text.find(',');
    if (comma == std::string::npos) return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == ',') text.pop_back();
    return text;
}

std::string RefreshText(std::int32_t refresh) {
    if (refresh >= 1) return std::to_string(refresh);
    return FormatFinnishNumber(-static_cast<double>(refresh) / 1000.0);
}

std::optional<std::int32_t> RefreshFromText(std::string_view text) {
    if (const auto whole = ParseIntegerText(text)) return whole;
    const auto seconds = ParseFinnishDecimal(text);
    if (!seconds || *seconds < 0 || std::signbit(*seconds)) return std::nullopt;
    // Milliseconds, the fraction cut off; what does not fit int32 is refused, never wrapped.
    const double ms = std::floor(*seconds * 1000.0);
    if (ms > static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    return -static_cast<std::int32_t>(ms);
}

std::string NotANumberMessage(std::string_view text) {
    return std::string(text) + " ei ole numero";
}

PortParse ParsePortText(std::string_view text) {
    const auto value = ParseIntegerText(text);
    if (!value) return {PortText::kNoInteger, 0};
    if (*value < 0 || *value > kMaxPort) return {PortText::kOutOfRange, *value};
    return {PortText::kPort, *value};
}

}  // namespace vdl::engine
