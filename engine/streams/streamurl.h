#pragma once
// Addresses of the stream getters.
#include <string>
#include <string_view>

namespace vdl::engine::streams {

// Percent-encodes everything but the unreserved characters (RFC 3986), so a user name or
// password with ":", "@", "/" or "%" in it stays one field of the address.
std::string PercentEncode(std::string_view text);

// scheme + [user ":" password "@"] + host + "/" + path, the credentials percent-encoded; a
// path that already begins with "/" is not given a second one.
std::string StreamUrl(std::string_view scheme, std::string_view host, std::string_view path,
                      std::string_view user, std::string_view password);

// The stream player's address: "http://" + host + ":" + port + "/" + path, the address split
// at its first ":" (no ":" or a port that is not a number: 80).
std::string AsfStreamUrl(const std::string& address, const std::string& path,
                         const std::string& user, const std::string& password);

}  // namespace vdl::engine::streams
