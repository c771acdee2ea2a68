#pragma once
// Percent-encoding of text that goes into a URL, a form body or a request line: every byte
// the caller does not keep becomes "%" and two upper-case hex digits.
#include <functional>
#include <string>
#include <string_view>

namespace vdl::platform {

std::string PercentEncode(std::string_view text, const std::function<bool(unsigned char)>& keep);

// Letters, digits and "-._~", which a URL never needs encoded.
bool IsUrlUnreserved(unsigned char c);
// ASCII letters and digits only.
bool IsAsciiAlphanumeric(unsigned char c);

}  // namespace vdl::platform
