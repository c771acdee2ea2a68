/*
 * Builds stream addresses from their parts: the login is percent-encoded, everything else goes in
 * as given, and an ASF address is first split into host and port.
 */
#include "engine/streams/streamurl.h"
#include "platform/percentencode.h"

#include <charconv>

namespace vdl::engine::streams {

std::string PercentEncode(std::string_view text) {
    return vdl::platform::PercentEncode(text, vdl::platform::IsUrlUnreserved);
}

std::string StreamUrl(std::string_view scheme, std::string_view host, std::string_view path,
                      std::string_view user, std::string_view password) {
    std::string url(scheme);
    // Without a user the password is left out too. Encoding keeps a password's own '@' from ending
    // the login early: "p@s" goes in as "p%40s".
    if (!user.empty()) {
        url += PercentEncode(user);
        url += ':';
        url += PercentEncode(password);
        url += '@';
    }
    url += host;
    if (path.empty() || path.front() != '/') url += '/';
    url += path;
    return url;
}

std::string AsfStreamUrl(const std::string& address, const std::string& path,
                         const std::string& user, const std::string& password) {
    std::string host = address;
    int port = 80;
    const auto colon = address.find(':');
    if (colon != std::string::npos) {
        host = address.substr(0, colon);
        const std::string text = address.substr(colon + 1);
        int n = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
        // The whole text after the colon must be a number from 1 to 65535: "cam:8080" gives 8080,
        // while "cam:80a" and "cam:0" keep host "cam" with port 80.
        if (r.ec == std::errc() && r.ptr == text.data() + text.size() && n > 0 && n < 65536) {
            port = n;
        }
    }
    return StreamUrl("http://", host + ":" + std::to_string(port), path, user, password);
}

}  // namespace vdl::engine::streams
