#pragma once
// The HTTP form's request text into the request record.
//
// "GET /kmi_ping?tag=5&authpass=x& HTTP/1.1": the word between "kmi_" and "?" names the
// command, and every name=value pair ended by "&" is stored (a last pair without "&" is
// dropped). Names and values are lower-cased (ASCII letters only, so every byte keeps its
// place) and stored as received: no percent-decoding. Integers are decimal with an optional
// sign, or hexadecimal after "$"; times use the station's decimal separator. A value that
// does not convert leaves the field as it was; a later pair of the same name wins.
#include <string>
#include <string_view>

#include "remote/tremoterequestrec.h"

namespace vdl::remote {

// The station's regional decimal separator (Finnish: a comma).
inline constexpr char kStationDecimalSeparator = ',';

struct ParsedExtras {
    // The password as the client wrote it (first 16 characters, case kept); the record holds
    // it lower-cased, and the password check accepts either.
    std::string authpass_as_sent;
};

// False when the text holds no "?" or no "kmi_": it is no remote request. The record is
// zeroed first in every case.
bool ParseRemoteRequest(std::string_view text, tremoterequestrec& rec,
                        ParsedExtras* extras = nullptr,
                        char decimal_separator = kStationDecimalSeparator);

// Stores one pair (both already lower-cased); unknown names are ignored.
void SetRemoteRequestField(std::string_view name, std::string_view value, tremoterequestrec& rec,
                           char decimal_separator = kStationDecimalSeparator);

// ASCII-only lower-casing: bytes above 127 stay as they are.
std::string AsciiLower(std::string_view text);

}  // namespace vdl::remote
