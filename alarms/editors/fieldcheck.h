#pragma once
// Checks of the texts an editor stores in a record's text field: the field holds at most a
// fixed number of Windows-1252 characters, and a character that code page cannot hold would
// be stored as '?', which breaks a path, an address or a password without a word. The editors
// refuse such a text with a message instead.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vdl::alarms {

inline constexpr const char* kTextTooLong = "Teksti on liian pitkä: enintään %1 merkkiä";
inline constexpr const char* kTextBadCharacter =
    "Tekstissä on merkki, jota ei voi tallentaa (sallittu on vain Windows-1252 -merkistö)";
inline constexpr const char* kNumberOutOfRange = "Arvon on oltava välillä %1 - %2";

// nullopt when the text fits the field of `capacity` characters; else the refusal message.
std::optional<std::string> CheckFieldText(std::string_view utf8, std::size_t capacity);
// The range message with its bounds filled in.
std::string RangeMessage(int low, int high);

}  // namespace vdl::alarms
