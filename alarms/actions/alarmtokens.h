#pragma once
// Texts the remote alarm actions build: the "%CAMNUM%" and "%CAMNAME%" tokens, the stamp
// of alarm upload names, and the host and port of a server text.
#include <string>
#include <string_view>

#include "platform/datetime.h"

namespace vdl::alarms {

// Replaces the first "%CAMNUM" together with the one character after it (normally the closing
// "%") by the camera number, then the first "%CAMNAME" with the character after it by the
// name. Other text, other placeholders among it, stays as it is.
std::string ExpandAlarmTokens(std::string_view text, int camera_number, std::string_view name);

// The same for an address that goes into an HTTP request line: the name is percent-encoded
// where its characters would make the request line invalid (spaces, controls, non-ASCII and
// the characters an address cannot carry bare).
std::string ExpandAlarmUrlTokens(std::string_view text, int camera_number, std::string_view name);
std::string PercentEncodeForRequestLine(std::string_view text);

// Month, day, hour, minute and second, two digits each: "0305090703".
std::string AlarmTimeText(const vdl::platform::LocalDateTime& t);

struct ServerAddress {
    std::string host;
    int port = 0;
};
// "host" or "host:port"; the port falls back to default_port when it is missing, not a
// number or outside 1..65535.
ServerAddress ParseServerText(std::string_view text, int default_port);

// The text cut to at most max_chars UTF-8 characters (never inside a character).
std::string CutUtf8(std::string_view text, std::size_t max_chars);

}  // namespace vdl::alarms
