// The session parsers on any reply text: an identifier they keep never holds a control
// character or a space and never exceeds its length, and a cookie line never holds a line
// break.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/http/sessionparsers.h"

namespace {

void CheckIdentifier(const std::optional<std::string>& id) {
    if (!id) return;
    if (id->size() > vdl::engine::http::kMaxSessionText) std::abort();
    for (const char c : *id) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F) std::abort();
    }
}

void CheckLine(const std::optional<std::string>& line) {
    if (line && line->find_first_of("\r\n") != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace vdl::engine::http;
    CheckIdentifier(ParseGiUid(text));
    CheckIdentifier(ParseUidParameter(text));
    CheckIdentifier(ParseUidLine(text));
    CheckLine(SessionCookieLine("Set-Cookie", text));
    CheckLine(LoginCookieLine("Set-Cookie", text));
    ReplyScanner scanner(&ParseUidLine);
    for (std::size_t i = 0; i < text.size(); i += 7)
        CheckIdentifier(scanner.Feed(text.substr(i, 7)));
    return 0;
}
