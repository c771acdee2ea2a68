#pragma once
// Preparation of a camera request, shared by every HTTP driver: the driver's header lines,
// the manager's proxy (with its own Proxy-Authorization line), the Referer rule, Accept, the
// user agent, the address, the camera's login and the connection's event handlers.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/http/driverhost.h"
#include "engine/camera/twebcamsettings.h"
#include "platform/net/httpclient.h"

namespace vdl::engine::http {

inline constexpr std::string_view kDefaultUserAgent = "Mozilla/4.0 (compatible; MSIE 5.0; Win32)";

// The header texts of the drivers.
inline constexpr std::string_view kPushHeaders = "Connection: keep-alive";
inline constexpr std::string_view kNoCacheKeepAliveHeaders =
    "Pragma: no-cache\r\nConnection: Keep-Alive";
inline constexpr std::string_view kNoCacheHeaders = "Pragma: no-cache";

struct RequestShape {
    std::string_view header_text;
    bool use_proxy = true;
    std::string url;
    // Only the plain push stream chooses Digest or Basic from the record; the other drivers
    // keep the client's default, Basic.
    bool choose_auth_scheme = false;
};

// Steps 1 to 7 of the preparation, on the client alone.
void ApplyRequestSettings(vdl::platform::HttpClient& http, const twebcamsettings& settings,
                          const RequestEnvironment& env, const RequestShape& shape);

// The whole preparation: the settings above, then the connection's handlers, with
// on_transfer receiving the reply body.
void PrepareRequest(DriverHost& host, const RequestShape& shape,
                    std::function<void(std::string_view)> on_transfer);

// The start of each request of a still-picture loop: the camera alive, the connection not
// given up, an empty frame with no length announced yet, and the watchdog armed.
void StartPictureRequest(DriverHost& host);

// The wait between two still pictures from the record's Refresh: seconds when above 0, else
// minus the value in milliseconds (0 is no wait).
std::chrono::milliseconds RefreshInterval(std::int32_t refresh);

}  // namespace vdl::engine::http
