/*
 * Pulls session identifiers and cookies out of camera replies and builds the cookie lines, login
 * form and address values sent back. The marker parsers share one path: find the marker, cut the
 * text at its end character or the length limit, then refuse bytes unfit for an address.
 * ReplyScanner puts a sliding window in front of such a parser, so a body arriving in pieces can
 * be searched as one text.
 */
#include "engine/http/sessionparsers.h"
#include "platform/percentencode.h"

#include <cctype>
#include <cstdint>

#include "engine/helpers/httptime.h"

namespace vdl::engine::http {

namespace {

constexpr std::string_view kGiUidMarker = "var giUid";
// The marker and the " = " after it.
constexpr std::size_t kGiUidSkip = 12;
constexpr std::string_view kUidParameter = "?UID=";
constexpr std::string_view kUidLine = "s:=";

bool ContainsText(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// An optional sign and decimal digits that make 0.
bool ReadsAsZero(std::string_view text) {
    // "0", "-00" and "+0" read as zero; "", "-" and "0a" do not.
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (const char c : text) {
        if (c != '0') return false;
    }
    return true;
}

// The text after a marker: at most kMaxSessionText bytes from `from`, up to `end`. A longer
// identifier is cut there.
std::string_view TextAt(std::string_view text, std::size_t from, char end) {
    // substr throws when the start lies past the end, which can happen when a reply breaks off
    // right after the marker: "var giUid" alone has 9 bytes, but the start would be 12.
    if (from > text.size()) from = text.size();
    std::string_view part = text.substr(from, kMaxSessionText);
    const auto stop = part.find(end);
    if (stop != std::string_view::npos) part = part.substr(0, stop);
    return part;
}

std::optional<std::string> IdentifierAt(std::string_view text, std::size_t from, char end) {
    const std::string_view part = TextAt(text, from, end);
    if (ReadsAsZero(part)) return std::nullopt;
    return CleanIdentifier(part);
}

std::string_view UpToSemicolon(std::string_view value) {
    return value.substr(0, value.find(';'));
}

bool HasControl(std::string_view text) {
    for (const char c : text) {
        // Plain char may be signed; without the cast a byte such as 0xE9 would be negative and
        // pass for a control character.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return true;
    }
    return false;
}

}  // namespace

// "ab\r" gives "ab" and "a b" is refused. Empty text gives an empty string, not nullopt.
std::optional<std::string> CleanIdentifier(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\r') continue;
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || b == ' ') return std::nullopt;
        out += c;
    }
    return out;
}

std::optional<std::string> ParseGiUid(std::string_view text) {
    const auto at = text.find(kGiUidMarker);
    if (at == std::string_view::npos) return std::nullopt;
    return IdentifierAt(text, at + kGiUidSkip, ';');
}

std::optional<std::string> ParseUidParameter(std::string_view text) {
    const auto at = text.find(kUidParameter);
    if (at == std::string_view::npos) return std::nullopt;
    return IdentifierAt(text, at + kUidParameter.size(), '&');
}

std::optional<std::string> ParseUidLine(std::string_view text) {
    const auto at = text.find(kUidLine);
    if (at == std::string_view::npos) return std::nullopt;
    const auto from = at + kUidLine.size();
    // Only a whole line counts; its identifier is cut as the others are.
    if (text.find('\n', from) == std::string_view::npos) return std::nullopt;
    return CleanIdentifier(TextAt(text, from, '\n'));
}

std::optional<std::string> SessionCookieLine(std::string_view name, std::string_view value) {
    if (name != "Set-Cookie" || !ContainsText(value, ";")) return std::nullopt;
    const auto cookie = UpToSemicolon(value);
    // The cookie goes into a header line of ours: nothing may end that line early.
    if (HasControl(cookie)) return std::nullopt;
    return "Cookie: " + std::string(cookie);
}

std::optional<std::string> LoginCookieLine(std::string_view name, std::string_view value) {
    if (name != "Set-Cookie" || !ContainsText(value, ";")) return std::nullopt;
    // The upper-cased copy serves the search alone; the cookie is cut from the original value to
    // keep its case. "PHPSESSID=ab; path=/" gives "Cookie: vidfmt=mjpeg; mjpeg_opts=15;
    // PHPSESSID=ab".
    std::string upper(value);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!ContainsText(upper, "PHP")) return std::nullopt;
    const auto cookie = UpToSemicolon(value);
    if (HasControl(cookie)) return std::nullopt;
    return "Cookie: vidfmt=mjpeg; mjpeg_opts=15; " + std::string(cookie);
}

std::string FormEncode(std::string_view bytes) {
    return vdl::platform::PercentEncode(bytes, vdl::platform::IsAsciiAlphanumeric);
}

// Encoding keeps an "&" or "=" inside either value from being read as a form separator: the
// password "a&b" goes out as "a%26b".
std::string LoginFormBody(std::string_view user, std::string_view password) {
    return "username=" + FormEncode(user) + "&password=" + FormEncode(password);
}

std::string CacheBuster(const vdl::platform::Clock& clock) {
    return "0." + MsSince1970Text(clock);
}

std::optional<std::string> ReplyScanner::Feed(std::string_view piece) {
    window_.append(piece);
    // The parser runs before the trimming, so a piece longer than the window is still searched
    // whole. With 2000 bytes kept and 500 arriving it sees 2500, then the oldest 452 are dropped.
    auto result = parser_(window_);
    if (window_.size() > kWindow) window_.erase(0, window_.size() - kWindow);
    return result;
}

}  // namespace vdl::engine::http
