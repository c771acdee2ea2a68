#pragma once
// Folder names as the disk spells them. An operator may type a folder in any letter case;
// each element of the path is replaced by the spelling of the entry that exists on disk (the
// exact name when it exists, else the first entry, in case-insensitive order, that differs
// only in case), so the station's folders and the ones on disk always compare equal.
#include <cstddef>
#include <string>
#include <string_view>

namespace vdl::ui {

inline constexpr const char* kFindRealNameFailed = "Error in findfirst";

// The on-disk name of the last element of path; raises VdlError(kFindRealNameFailed) when no
// entry of its folder matches.
std::string FindRealName(std::string_view path);

// The folder made absolute, without a trailing "/", each element spelt as on disk; "/" when an
// element cannot be found. The result is cut to at most max_bytes bytes, never inside a
// character.
std::string NormalizePathCase(std::string_view folder, std::size_t max_bytes);

}  // namespace vdl::ui
