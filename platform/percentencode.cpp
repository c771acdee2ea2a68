/*
 * Encodes text byte by byte, with the caller's predicate deciding which bytes pass unchanged, and
 * supplies ASCII predicates that fit that parameter.
 */
#include "platform/percentencode.h"

namespace vdl::platform {

std::string PercentEncode(std::string_view text, const std::function<bool(unsigned char)>& keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Unsigned, so bytes from 0x80 up index kHex within 0 to 15: 0xE4 gives 14 and 4, "%E4".
        const auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool IsAsciiAlphanumeric(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsUrlUnreserved(unsigned char c) {
    return IsAsciiAlphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace vdl::platform
