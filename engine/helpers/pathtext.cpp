/*
 * Joins path pieces, upper-cases a leading character and encodes Base64, all on plain byte
 * strings. CapitalizeFirst decodes one code point with DecodeFirst, maps it and writes it back
 * through EncodeUtf8; Base64Text converts to Windows-1252 and hands the result to Base64Bytes. The
 * functions share no state, so they can be called in any order.
 */
#include "engine/helpers/pathtext.h"

#include <QChar>

#include <cstdint>

#include "platform/cp1252.h"
#include "platform/home.h"

namespace vdl::engine {

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    return out;
}

std::string ProgramFolderSlash() {
    std::string folder = platform::ProgramFolder().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The loop above stops at one character, so the root "/" stays "/" and gets no second slash;
    // an empty folder also becomes "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

namespace {

// Decodes the first UTF-8 sequence; returns its length, or 0 when it is not valid UTF-8.
std::size_t DecodeFirst(std::string_view s, char32_t& cp) {
    if (s.empty()) return 0;
    const auto b0 = static_cast<std::uint8_t>(s[0]);
    std::size_t len = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < len) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<std::uint8_t>(s[i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // min refuses overlong forms: C1 81 would give 0x41, below 0x80. Surrogate halves and values
    // past 0x10FFFF are refused too. cp is already overwritten by then, so callers must test the
    // returned length before using it.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Appends cp without checking it, so it must be a valid code point. U+00C4 takes the two-byte
// branch and gives C3 84.
void EncodeUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string CapitalizeFirst(std::string_view text) {
    char32_t cp = 0;
    const std::size_t len = DecodeFirst(text, cp);
    if (len == 0) return std::string(text);
    // Simple (one-to-one) case mapping: the first character stays one character.
    const char32_t upper = QChar::toUpper(cp);
    std::string out;
    // The upper-case form can need more bytes than the original: U+0250 takes two, its capital
    // U+2C6F three.
    out.reserve(text.size() + 2);
    EncodeUtf8(upper, out);
    out.append(text.substr(len));
    return out;
}

std::string Base64Bytes(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto at = [&](std::size_t k) {
        // The step through uint8_t matters where char is signed: a byte from 0x80 up would
        // otherwise be sign-extended and overwrite its neighbours' bits in v.
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[k]));
    };
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // A single byte fills two characters, the second padded with zero bits: "M" (0x4D) splits into
    // 19 and 16 and gives "TQ==".
    if (rest == 1) {
        const std::uint32_t v = at(i) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v = at(i) << 16 | at(i + 1) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string Base64Text(std::string_view utf8) {
    return Base64Bytes(platform::Utf8ToCp1252(utf8));
}

}  // namespace vdl::engine
