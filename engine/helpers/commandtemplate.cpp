/*
 * Builds the text of camera commands, with two small text helpers beside it. Expansion runs in two
 * passes: placeholders first, spaces second. Inserted text is never searched for placeholders, but
 * spaces in it are still escaped.
 */
#include "engine/helpers/commandtemplate.h"

#include <cstdint>

#include "platform/error.h"

namespace vdl::engine {

std::string ExpandCommandTemplate(std::string_view templ, int first, int second,
                                  std::string_view name) {
    // Computed in 64 bits: the numbers come from records and commands, and 2 x second + 31
    // must not overflow for any int.
    const std::int64_t f = first;
    const std::int64_t s = second;
    std::string expanded;
    expanded.reserve(templ.size() + 16);
    for (const char c : templ) {
        switch (c) {
            case '!':
                expanded += std::to_string(f != 0 ? f : s);
                break;
            case '#':
                expanded += std::to_string(s + 256);
                break;
            case '%':
                expanded += name;
                break;
            case '*':
                expanded += std::to_string(s);
                break;
            case '`':
                // In 64 bits this also holds for the lowest int, where subtracting 1 would
                // overflow.
                expanded += std::to_string(f - 1);
                break;
            case '|':
                expanded += std::to_string(2 * s + 31);
                break;
            case '~':
                // Both limits keep the index within 0 to 15: second 11 reads index 10 and gives
                // "A", while 17 adds nothing.
                if (s <= 0)
                    expanded += '0';
                else if (s <= 16)
                    expanded += "0123456789ABCDEF"[s - 1];
                break;
            default:
                expanded += c;
        }
    }
    // A separate pass, because "%" is itself a placeholder: a "%20" present during the first pass
    // would become the name followed by "20".
    std::string out;
    out.reserve(expanded.size());
    for (const char c : expanded) {
        if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}

std::string TwoDigitText(int n) {
    if (n > 99) throw vdl::platform::VdlError("Twostring out of range");
    std::string text = std::to_string(n);
    // Padding depends on the text's length, so -5 is already two characters and stays "-5".
    if (text.size() == 1) text.insert(0, 1, '0');
    return text;
}

std::string CutChars(std::string_view text, std::size_t n) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character starts at every byte that is not a UTF-8 continuation byte.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // The cut falls just before character n + 1. A text with n characters or fewer is
            // returned whole.
            if (chars == n) return std::string(text.substr(0, i));
            ++chars;
        }
    }
    return std::string(text);
}

}  // namespace vdl::engine
