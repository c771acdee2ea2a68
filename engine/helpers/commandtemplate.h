#pragma once
// Expansion of the camera's address and command templates: single characters stand for the
// channel, preset and name numbers a camera model's paths need.
#include <string>
#include <string_view>

namespace vdl::engine {

// Copies the template character by character, replacing
//   "!"  first, or second when first is 0      "#"  second + 256
//   "%"  name                                   "*"  second
//   "`"  first - 1                              "|"  2 x second + 31
//   "~"  the hex digit at place second of "0123456789ABCDEF" counted from 1 (1 gives "0",
//        16 gives "F"), "0" for 0 or less, nothing above 16
// (all numbers in decimal), and then writes every space of the result as "%20".
std::string ExpandCommandTemplate(std::string_view templ, int first, int second,
                                  std::string_view name);

// Two-digit decimal text: 7 gives "07", 42 gives "42". Above 99 throws VdlError
// ("Twostring out of range").
std::string TwoDigitText(int n);

// The first n characters (UTF-8 sequences, not bytes) of the text.
std::string CutChars(std::string_view text, std::size_t n);

}  // namespace vdl::engine
