/*
 * Builds messages as byte strings that may contain zeros, so their size, not a terminator, marks
 * the end. The logins start as zero-filled buffers of full size and are then overwritten in place,
 * which leaves unused bytes zero.
 */
#include "engine/rawtcp/rawmessages.h"

#include <algorithm>

namespace vdl::engine::rawtcp {

namespace {

// The text's bytes in a zero-padded field of `width` bytes; a longer text is cut.
void PutField(std::string& message, std::size_t offset, std::size_t width, std::string_view text) {
    // Replaces as many bytes as it writes, so the message keeps its size: "admin" in a 16-byte
    // field overwrites 5 bytes and leaves 11 zeros.
    message.replace(offset, std::min(width, text.size()), text.substr(0, width));
}

}  // namespace

std::string ImgHdrLogin(std::string_view user, std::string_view password) {
    std::string m(kImgHdrLoginSize, '\0');
    m.replace(0, 4, "0300");
    PutField(m, 16, kImgHdrTextField, user);
    PutField(m, 32, kImgHdrTextField, password);
    return m;
}

std::string CtrlLogin(std::string_view user, std::string_view password) {
    std::string m(kCtrlLoginSize, '\0');
    m.replace(0, 4, kCtrlMagic);
    m[4] = '0';
    // The length counts both text fields, 2 * 10 = 20, which fill bytes 6 to 25 and put the end
    // byte at 26.
    m[5] = static_cast<char>(2 * kCtrlTextField);
    PutField(m, 6, kCtrlTextField, user);
    PutField(m, 16, kCtrlTextField, password);
    m[26] = static_cast<char>(kCtrlEnd);
    return m;
}

std::uint8_t CtrlSizeCode(std::int32_t size) {
    switch (size) {
        case 1:
            return 0;
        case 3:
            return 2;
        default:
            return 1;
    }
}

// The codes do not rise evenly: 1, 2 and 3 become 0, 2 and 4, and any other value becomes 1.
std::uint8_t CtrlQualityCode(std::int32_t quality) {
    switch (quality) {
        case 1:
            return 0;
        case 2:
            return 2;
        case 3:
            return 4;
        default:
            return 1;
    }
}

std::string CtrlAnswer(std::uint8_t code, std::uint8_t value) {
    std::string m(kCtrlMagic);
    m += static_cast<char>(code);
    m += '\x01';
    m += static_cast<char>(value);
    m += static_cast<char>(kCtrlEnd);
    return m;
}

}  // namespace vdl::engine::rawtcp
