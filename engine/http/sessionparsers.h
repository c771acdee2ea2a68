#pragma once
// What the session-login drivers read from their cameras' replies, and the texts they build
// for their requests. Pure functions: tested with tables and fuzzed.
//
// Identifiers found in a reply go into addresses; they are taken without carriage returns,
// and one that still holds a control character or a space is refused rather than sent.
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace vdl::engine::http {

// The longest identifier taken from a reply.
inline constexpr std::size_t kMaxSessionText = 999;

// A session identifier as it may go into an address: carriage returns removed; nullopt when
// it holds another control character or a space.
std::optional<std::string> CleanIdentifier(std::string_view text);

// "var giUid = <id>;" in a Panasonic page (type 16): the identifier, unless it reads as the
// integer 0. nullopt when the text has none to keep.
std::optional<std::string> ParseGiUid(std::string_view text);
// "?UID=<id>&" in a Panasonic page (type 17), with the same rules.
std::optional<std::string> ParseUidParameter(std::string_view text);
// "s:=<id>" and a line feed in a Canon reply (type 19).
std::optional<std::string> ParseUidLine(std::string_view text);

// "Set-Cookie" of the Sanyo index page (type 15): the request line "Cookie: <name=value>".
std::optional<std::string> SessionCookieLine(std::string_view name, std::string_view value);
// "Set-Cookie" of the Pelco login (type 14), a PHP session only: the request line with the
// camera's stream options before the session.
std::optional<std::string> LoginCookieLine(std::string_view name, std::string_view value);

// The Pelco login form: "username=<user>&password=<password>", every byte but letters and
// digits percent-encoded.
std::string LoginFormBody(std::string_view user, std::string_view password);
std::string FormEncode(std::string_view bytes);

// "0." and the milliseconds since 1970: a value no cache has seen.
std::string CacheBuster(const vdl::platform::Clock& clock);

// Feeds a reply's body, in the pieces it came in, to a parser, so that a marker or identifier
// split across pieces is still found. Keeps only the last kWindow bytes between pieces.
class ReplyScanner {
  public:
    static constexpr std::size_t kWindow = 2048;
    using Parser = std::optional<std::string> (*)(std::string_view);

    explicit ReplyScanner(Parser parser) : parser_(parser) {}
    // The parser's result over the recent bytes and this piece.
    std::optional<std::string> Feed(std::string_view piece);

  private:
    Parser parser_;
    std::string window_;
};

}  // namespace vdl::engine::http
