#pragma once
// The messages the station sends to the raw TCP cameras. Texts are single-byte characters
// (the record's Windows-1252 bytes) without a terminator; a user name or password longer
// than its field is cut to the field.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vdl::engine::rawtcp {

// Lumivex web view (type 2).
inline constexpr std::string_view kImgHdrGreeting = "0121";
inline constexpr std::string_view kImgHdrLoginAccepted = "0301";
inline constexpr std::string_view kImgHdrRequest = "0110";
inline constexpr std::size_t kImgHdrLoginSize = 48;
inline constexpr std::size_t kImgHdrTextField = 16;
// "0300", twelve zeros, the user name and the password in 16 zero-padded bytes each.
std::string ImgHdrLogin(std::string_view user, std::string_view password);

// Didiv (type 4). A control message is "CTRL", a code, a length n, n value bytes and 0xFF.
inline constexpr std::string_view kCtrlMagic = "CTRL";
inline constexpr std::uint8_t kCtrlEnd = 0xFF;
inline constexpr std::size_t kCtrlLoginSize = 27;
inline constexpr std::size_t kCtrlTextField = 10;
// Sent when the connection opens: code "0", length 20, ten bytes of user, ten of password.
std::string CtrlLogin(std::string_view user, std::string_view password);
// The record's Size and Quality as the camera counts them.
std::uint8_t CtrlSizeCode(std::int32_t size);
std::uint8_t CtrlQualityCode(std::int32_t quality);
// The 8-byte answer with one value byte.
std::string CtrlAnswer(std::uint8_t code, std::uint8_t value);

// Hawking (type 8).
inline constexpr std::string_view kLengthRequest = "0110\n";

}  // namespace vdl::engine::rawtcp
