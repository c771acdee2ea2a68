#pragma once
// The rule that reads the reply of the version file against the program's own stamp.
//
// The stamp is a letter followed by the digits of the build's date as ddmmyyyy ("Z20122007").
// The reply begins with the digits of the newest version. When both are dates, they compare
// as dates (01012008 is newer than 20122007, which a plain number would call older);
// otherwise the reply's first digits compare with the stamp's as digit strings of the same
// length, never as integers (no overflow, no sign, no leading blanks). A reply shorter than
// the stamp's digits is not newer; one whose head is not all digits, or that is longer than
// the cap, has failed.
#include <cstddef>
#include <string>
#include <string_view>

namespace vdl::engine {

// The program's version stamp: one letter, then the digits the check compares.
inline constexpr std::string_view kVersionStamp = "Z20122007";
// The digits of a stamp: everything from its second character, at most 20 of them.
std::string_view StampDigits(std::string_view stamp);

// A reply beyond this many bytes is not a version file: the check stops reading and fails.
inline constexpr std::size_t kMaxVersionReplyBytes = 64 * 1024;

enum class VersionResult { kNewer, kNotNewer, kFailed };

VersionResult CompareVersionReply(std::string_view reply, std::string_view stamp_digits);

// The year, month and day of an eight-digit ddmmyyyy text as one number yyyymmdd, or -1 when
// the text is not a real date of that form.
long DdmmyyyyOrdinal(std::string_view digits);

}  // namespace vdl::engine
