/*
 * Turns the camera editor's number texts into stored integers and back, without touching any
 * shared state. Integer parsing is the base: the refresh and port readers both go through it, and
 * the refresh reader falls back to decimal seconds only when it fails. The refresh interval
 * carries two units in one int32, whole seconds from 1 up and negated milliseconds below that, so
 * the writer and reader of that text must change together.
 */
#include "engine/cameraeditor/editornumbers.h"

#include <limits>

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
    // A lone sign is refused here as well as an empty text.
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
        // The bound is one past the int32 maximum so that "-2147483648" gets through; the unsigned
        // 2147483648 is refused after the loop. Stopping here also keeps long digit strings from
        // overflowing int64.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() ||
        value < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::int64_t> ParseSecondsAsMilliseconds(std::string_view text) {
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Whole seconds beyond this are refused: with three digits of fraction the milliseconds
    // must still fit int64.
    constexpr std::int64_t kMostSeconds = (std::numeric_limits<std::int64_t>::max() - 999) / 1000;
    std::int64_t seconds = 0;
    std::int64_t fraction_ms = 0;
    int fraction_digits = -1;  // -1: before the comma
    bool digits = false;
    for (char c : text) {
        if (c == ',' && fraction_digits < 0) {
            fraction_digits = 0;
            continue;
        }
        if (!IsDigit(c)) return std::nullopt;
        digits = true;
        if (fraction_digits < 0) {
            // Tested before multiplying, so seconds * 10 plus the digit never exceeds
            // kMostSeconds.
            if (seconds > (kMostSeconds - (c - '0')) / 10) return std::nullopt;
            seconds = seconds * 10 + (c - '0');
        } else if (fraction_digits < 3) {
            // Digits past the third are still checked but not counted: "0,5009" gives 500.
            ++fraction_digits;
            fraction_ms = fraction_ms * 10 + (c - '0');
        }
    }
    // Refuses "", "-" and ",", which reach this point without a digit.
    if (!digits) return std::nullopt;
    // Scales a short fraction up to thousandths: "0,5" leaves 5 with one digit, and two rounds
    // make it 500.
    for (int d = fraction_digits < 0 ? 0 : fraction_digits; d < 3; ++d) fraction_ms *= 10;
    const std::int64_t ms = seconds * 1000 + fraction_ms;
    return negative ? -ms : ms;
}

std::string FormatMillisecondsAsSeconds(std::int64_t ms) {
    const bool negative = ms < 0;
    // Negated as unsigned because the smallest int64 has no positive counterpart.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(ms)
                                             : static_cast<std::uint64_t>(ms);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 1000);
    // Adding 1000 keeps the leading zeros: 50 becomes "1050", then "050", and trimming leaves
    // "05".
    std::string fraction = std::to_string(1000 + magnitude % 1000).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "," + fraction;
    return text;
}

std::string RefreshText(std::int32_t refresh) {
    if (refresh >= 1) return std::to_string(refresh);
    // Widened before negation, since -2147483648 has no int32 negation.
    std::string text = FormatMillisecondsAsSeconds(-static_cast<std::int64_t>(refresh));
    // Whole seconds stored as milliseconds (-2000) keep a decimal comma ("2,0"): a bare "2"
    // would read back as the integer 2 and confirming the untouched editor would rewrite the
    // record.
    if (refresh < 0 && text.find(',') == std::string::npos) text += ",0";
    return text;
}

std::optional<std::int32_t> RefreshFromText(std::string_view text) {
    // Integers must be tried first: "2" is stored as 2, while "2,0" fails here and becomes -2000.
    if (const auto whole = ParseIntegerText(text)) return whole;
    // Milliseconds that are negative ("-0,5") or whose negation does not fit int32 are
    // refused, never wrapped; 2147483,648 is the stored -2147483648 and reads back as it.
    const auto ms = ParseSecondsAsMilliseconds(text);
    constexpr std::int64_t kMostMs = -std::int64_t{std::numeric_limits<std::int32_t>::min()};
    // The sign is tested separately because "-0,0" parses to 0 milliseconds. front() needs a
    // non-empty text, which a successful parse guarantees.
    if (!ms || *ms < 0 || Trimmed(text).front() == '-' || *ms > kMostMs) return std::nullopt;
    return static_cast<std::int32_t>(-*ms);
}

std::string NotANumberMessage(std::string_view text) {
    return std::string(text) + " ei ole numero";
}

PortParse ParsePortText(std::string_view text) {
    const auto value = ParseIntegerText(text);
    // A number past int32 also ends here, not as out of range.
    if (!value) return {PortText::kNoInteger, 0};
    if (*value < 0 || *value > kMaxPort) return {PortText::kOutOfRange, *value};
    return {PortText::kPort, *value};
}

}  // namespace vdl::engine
