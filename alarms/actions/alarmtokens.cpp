/*
 * Text helpers for the alarm actions, working on their arguments alone and sharing no state. Both
 * token expanders run through Expand and differ only in whether the camera name is percent-encoded
 * first. The others build the time stamp and shorten the name for upload names, and split a server
 * text into host and port.
 */
#include "alarms/actions/alarmtokens.h"
#include "platform/percentencode.h"

#include <charconv>
#include <cstdio>

namespace vdl::alarms {
namespace {

// Replaces the first token plus the one character after it (when there is one).
void ReplaceToken(std::string& text, std::string_view token, std::string_view value) {
    const auto at = text.find(token);
    if (at == std::string::npos) return;
    std::size_t len = token.size();
    // Takes in the closing percent sign: "cam=%CAMNUM%&x" with camera 3 becomes "cam=3&x". A token
    // at the very end has nothing after it and is replaced alone.
    if (at + len < text.size()) ++len;
    text.replace(at, len, value);
}

std::string Expand(std::string_view text, int camera_number, std::string_view name) {
    std::string out(text);
    ReplaceToken(out, "%CAMNUM", std::to_string(camera_number));
    // The name goes in last, so a camera name that itself contains %CAMNUM is not expanded.
    ReplaceToken(out, "%CAMNAME", name);
    return out;
}

}  // namespace

std::string ExpandAlarmTokens(std::string_view text, int camera_number, std::string_view name) {
    return Expand(text, camera_number, name);
}

std::string ExpandAlarmUrlTokens(std::string_view text, int camera_number, std::string_view name) {
    // Only the name is encoded; the configured address keeps its own separators and escapes.
    return Expand(text, camera_number, PercentEncodeForRequestLine(name));
}

std::string PercentEncodeForRequestLine(std::string_view text) {
    // Only what would break the request line: controls, spaces, bytes above 126 and the
    // characters a URL may not hold unencoded.
    static constexpr std::string_view kUnsafe = "\"#%<>\\^`{|}";
    return vdl::platform::PercentEncode(text, [](unsigned char c) {
        return c > 0x20 && c < 0x7F && kUnsafe.find(static_cast<char>(c)) == std::string_view::npos;
    });
}

std::string AlarmTimeText(const vdl::platform::LocalDateTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d", t.month % 100, t.day % 100, t.hour % 100,
                  t.minute % 100, t.second % 100);
    return buf;
}

ServerAddress ParseServerText(std::string_view text, int default_port) {
    ServerAddress out;
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        out.host = std::string(text);
        out.port = default_port;
        return out;
    }
    out.host = std::string(text.substr(0, colon));
    const std::string_view digits = text.substr(colon + 1);
    int port = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // The digits must be used up entirely: "host:21x", "host:" and a number too large for an int
    // all fall back to the default port, as does 70000 through the range check.
    const bool whole = ec == std::errc() && end == digits.data() + digits.size();
    out.port = whole && port >= 1 && port <= 65535 ? port : default_port;
    return out;
}

std::string CutUtf8(std::string_view text, std::size_t max_chars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        // The cut falls only where a new character begins. For "äb" with a limit of 1, the two
        // bytes of "ä" count once, and "b" at index 2 ends the text after both.
        if (chars == max_chars) return std::string(text.substr(0, i));
        ++chars;
    }
    return std::string(text);
}

}  // namespace vdl::alarms
