#include "platform/finnish.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace vdl::platform {

namespace {

constexpr std::string_view kWeekdays[7] = {"sunnuntai", "maanantai", "tiistai", "keskiviikko",
                                           "torstai",   "perjantai", "lauantai"};
// The long date names the month in the partitive: "5. maaliskuuta".
constexpr std::string_view kMonths[12] = {"tammikuuta", "helmikuuta", "maaliskuuta", "huhtikuuta",
                                          "toukokuuta", "kesäkuuta",  "heinäkuuta",  "elokuuta",
                                          "syyskuuta",  "lokakuuta",  "marraskuuta", "joulukuuta"};

std::string Printf(const char* format, int a, int b, int c = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

}  // namespace

std::string FormatShortDate(const LocalDateTime& t) {
    return Printf("%d.%d.%04d", t.day, t.month, t.year);
}

std::string FormatLongDate(const LocalDateTime& t) {
    // Normalised through the stored form, so a weekday always belongs to the date shown.
    const LocalDateTime d = DecodeDateTime(EncodeDateTime({t.year, t.month, t.day}));
    std::string s(kWeekdays[DayOfWeek(d) - 1]);
    s += ' ';
    s += Printf("%d. ", d.day, 0);
    s += kMonths[d.month - 1];
    s += Printf(" %04d", d.year, 0);
    return s;
}

std::string FormatShortTime(const LocalDateTime& t) {
    return Printf("%02d:%02d", t.hour, t.minute);
}

std::string FormatLongTime(const LocalDateTime& t) {
    return Printf("%02d:%02d:%02d", t.hour, t.minute, t.second);
}

std::string FormatDateTime(const LocalDateTime& t) {
    return FormatShortDate(t) + ' ' + FormatLongTime(t);
}

std::string FormatDecimal(double value, int decimals) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (decimals < 0) decimals = 0;
    if (decimals > 30) decimals = 30;

    // Round on the decimal digits of the value's 15 significant digits, half away from
    // zero: 1.005 is shown "1,01" with two decimals as the user typed it, although the double
    // nearest to it lies a little below.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: "d.dddddddddddddde[+-]xx"
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    const int exponent = std::atoi(buf + 17);

    // digits[0] has the weight 10^exponent; keep the digits down to 10^-decimals.
    const int keep = exponent + 1 + decimals;
    if (keep < 0) {
        digits = "0";
    } else {
        const bool round_up = keep < static_cast<int>(digits.size()) && digits[keep] >= '5';
        if (keep < static_cast<int>(digits.size())) digits.resize(static_cast<std::size_t>(keep));
        int lead = exponent + 1;  // digits before the decimal comma
        if (round_up) {
            int i = static_cast<int>(digits.size()) - 1;
            for (; i >= 0; --i) {
                if (digits[i] == '9') {
                    digits[i] = '0';
                } else {
                    ++digits[i];
                    break;
                }
            }
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++lead;
            }
        }
        // Place the comma: pad with zeros on either side as the exponent needs.
        if (lead <= 0) {
            digits.insert(0, static_cast<std::size_t>(1 - lead), '0');
            lead = 1;
        }
        const std::size_t want = static_cast<std::size_t>(lead + decimals);
        if (digits.size() < want) digits.append(want - digits.size(), '0');
        if (decimals > 0) digits.insert(static_cast<std::size_t>(lead), ",");
    }
    if (keep < 0 && decimals > 0)
        digits = "0," + std::string(static_cast<std::size_t>(decimals), '0');
    // Strip zeros before the integer part ("0012,3" cannot arise, but "00,5" can from padding).
    while (digits.size() > 1 && digits[0] == '0' && digits[1] != ',') digits.erase(0, 1);

    const bool all_zero = digits.find_first_not_of("0,") == std::string::npos;
    if (value < 0 && !all_zero) digits.insert(digits.begin(), '-');
    return digits;
}

}  // namespace vdl::platform
