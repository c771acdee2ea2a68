/*
 * Splits a request's text into a command word and name=value pairs and stores them in a record.
 * ParseRemoteRequest lower-cases the whole text once, finds the delimiters in that copy and hands
 * each pair to SetRemoteRequestField, which picks the setter by name. Numbers pass through ToInt32
 * or ToFloat; an empty result from either skips the setter, so one bad value does not stop the
 * pairs after it.
 */
#include "remote/parseremoterequest.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace vdl::remote {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Decimal with an optional sign, or "$" and hexadecimal digits (up to 32 bits, taken as a
// signed value: "$ffffffff" is -1).
std::optional<std::int32_t> ToInt32(std::string_view s) {
    // Trimming comes before the sign is read, so " -5 " gives -5 while "- 5" fails at the digit
    // check.
    s = Trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    std::int64_t v = 0;
    if (s.front() == '$') {
        s.remove_prefix(1);
        // The limit counts leading zeros too: "$000000001" is refused.
        if (s.empty() || s.size() > 8) return std::nullopt;
        std::uint32_t u = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), u, 16);
        if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
        v = static_cast<std::int32_t>(u);
        // Negated in 64 bits, where no 32-bit value can overflow: "-$ffffffff" is -(-1), which
        // gives 1.
        return static_cast<std::int32_t>(negative ? -v : v);
    }
    // from_chars takes a minus for a signed type, so without this check "--5" would be read as -5
    // and negated to 5.
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    if (negative) v = -v;
    // Checked after the sign is applied, so "-2147483648" fits while "2147483648" is refused.
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// Digits with one optional decimal separator (the station's, no other) and an optional
// exponent.
std::optional<double> ToFloat(std::string_view s, char separator) {
    s = Trim(s);
    std::string text;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) text += s[i++];
    bool digits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') text += s[i++], digits = true;
    if (i < s.size() && s[i] == separator) {
        // from_chars knows only the point, whatever the locale, so the number is rebuilt in text:
        // with a comma as separator "12,5" becomes "12.5".
        text += '.';
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') text += s[i++], digits = true;
    }
    if (!digits) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        text += 'e';
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) text += s[i++];
        bool exp_digits = false;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') text += s[i++], exp_digits = true;
        if (!exp_digits) return std::nullopt;
    }
    // Anything left over refuses the whole value. With a comma as separator, "12.5" stops at index
    // 2 of 4 and ends here.
    if (i != s.size()) return std::nullopt;
    double v = 0;
    const char* b = text.data();
    // from_chars accepts no leading plus. Reading *b is valid because at least one digit was
    // required above.
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void SetRemoteRequestField(std::string_view name, std::string_view value, tremoterequestrec& rec,
                           char decimal_separator) {
    auto set_int = [&](void (tremoterequestrec::*setter)(std::int32_t)) {
        if (auto v = ToInt32(value)) (rec.*setter)(*v);
    };
    auto set_time = [&](void (tremoterequestrec::*setter)(double)) {
        if (auto v = ToFloat(value, decimal_separator)) (rec.*setter)(*v);
    };
    if (name == "authuser") rec.set_authuser(value);
    else if (name == "authpass") rec.set_authpass(value);
    else if (name == "clientregid") rec.set_clientregid(value);
    else if (name == "mjpfile") rec.set_mjpfile(value);
    else if (name == "tag") set_int(&tremoterequestrec::set_tag);
    else if (name == "camnum") set_int(&tremoterequestrec::set_camnum);
    else if (name == "presetnum") set_int(&tremoterequestrec::set_presetnum);
    else if (name == "mjppercentage") set_int(&tremoterequestrec::set_mjppercentage);
    else if (name == "maxwidth") set_int(&tremoterequestrec::set_maxwidth);
    else if (name == "starttime") set_time(&tremoterequestrec::set_starttime);
    else if (name == "endtime") set_time(&tremoterequestrec::set_endtime);
}

bool ParseRemoteRequest(std::string_view text, tremoterequestrec& rec, ParsedExtras* extras,
                        char decimal_separator) {
    rec.Clear();
    // Cleared before the early returns, so a reused extras never keeps the password of a previous
    // request.
    if (extras) extras->authpass_as_sent.clear();
    const std::size_t q = text.find('?');
    if (q == std::string_view::npos) return false;
    // Lower-casing keeps every byte in its place, so positions in the lower text hold in the
    // text as sent too.
    const std::string lower = AsciiLower(text);
    const std::size_t k = lower.find("kmi_");
    if (k == std::string::npos) return false;
    // The word keeps its "kmi_" prefix: in "GET /kmi_ping?" k is 5 and q is 13, giving "kmi_ping".
    // When "kmi_" first appears after the "?", the word is empty and the pairs are still read.
    const std::string_view word =
        k < q ? std::string_view(lower).substr(k, q - k) : std::string_view();
    rec.set_command(RemoteCommandCode(word));

    std::size_t pos = q + 1;
    for (;;) {
        const std::size_t e = lower.find('=', pos);
        if (e == std::string::npos) break;
        const std::string_view name = std::string_view(lower).substr(pos, e - pos);
        const std::size_t a = lower.find('&', e + 1);
        if (a == std::string::npos) break;
        const std::string_view value = std::string_view(lower).substr(e + 1, a - e - 1);
        SetRemoteRequestField(name, value, rec, decimal_separator);
        // Cut from the text as sent at the same positions, which keeps the case that value has
        // lost. A repeated authpass replaces this copy just as it replaces the field.
        if (extras && name == "authpass")
            extras->authpass_as_sent =
                std::string(text.substr(e + 1, std::min(a - e - 1, tremoterequestrec::kUserCap)));
        pos = a + 1;
    }
    return true;
}

}  // namespace vdl::remote
