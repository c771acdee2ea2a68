#pragma once
// Path and text helpers used all over the station.
#include <string>
#include <string_view>

namespace vdl::engine {

// folder + name with exactly one "/" between them when the folder does not already end in one.
// An empty folder gives the name unchanged (a relative path), never "/name" at the root.
std::string JoinPath(std::string_view folder, std::string_view name);

// The program folder ending in exactly one "/".
std::string ProgramFolderSlash();

// The first character (a whole UTF-8 sequence, so "ä" becomes "Ä") in upper case, the rest
// unchanged. A text that does not start with valid UTF-8 is returned as it is.
std::string CapitalizeFirst(std::string_view text);

// Standard Base64 (with "=" padding, no line breaks) of the text's Windows-1252 bytes.
// Its users are camera logins (HTTP Basic and the URL placeholders) and SMTP AUTH LOGIN; the
// user names and passwords come from records that store Windows-1252, and cameras and mail
// servers have always received those bytes, so "Pääkäyttäjä" is encoded as 11 bytes, not 14.
// A character Windows-1252 cannot hold becomes "?".
std::string Base64Text(std::string_view utf8);

// Standard Base64 of raw bytes.
std::string Base64Bytes(std::string_view bytes);

}  // namespace vdl::engine
