/*
 * Writes a driver's request shape, the camera's record and the proxy environment into the host's
 * client, then binds the handlers. The client is reused between requests, so values that do not
 * apply are written as empty instead of being skipped. PrepareRequest runs once before a driver's
 * requests, while StartPictureRequest resets the per-picture state before each one.
 */
#include "engine/http/requestsetup.h"

#include <cctype>
#include <utility>

namespace vdl::engine::http {

namespace {

// Compares four letters only, so an https address passes as well.
bool StartsWithHttp(std::string_view text) {
    if (text.size() < 4) return false;
    static constexpr std::string_view kHttp = "HTTP";
    for (std::size_t i = 0; i < 4; ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != kHttp[i]) return false;
    }
    return true;
}

}  // namespace

void ApplyRequestSettings(vdl::platform::HttpClient& http, const twebcamsettings& settings,
                          const RequestEnvironment& env, const RequestShape& shape) {
    http.SetOtherHeaders(std::string(shape.header_text));
    if (shape.use_proxy && env.proxy.on && !env.proxy.server.empty()) {
        http.SetProxyServer(env.proxy.server);
        http.SetProxyPort(env.proxy.port);
        // The proxy gets its own Basic line; the camera's user is set below.
        vdl::platform::AddProxyLogin(http, env.proxy.user, env.proxy.password);
    }

    const std::string home = settings.HomePagePath();
    http.SetReferer(StartsWithHttp(home) ? home : std::string());
    http.SetAccept("*/*");
    http.Config("UserAgent=" + std::string(kDefaultUserAgent));
    if (!env.affiliate_browser.empty()) http.Config("UserAgent=" + env.affiliate_browser);
    http.SetUrl(shape.url);

    if (settings.UseLogin()) {
        http.SetUser(settings.LoginUser());
        http.SetPassword(settings.LoginPassword());
    } else {
        // Blanks the login so that one from an earlier request is not sent.
        http.SetUser("");
        http.SetPassword("");
    }
    if (shape.choose_auth_scheme) {
        http.SetAuthScheme(settings.UseDigest() ? vdl::platform::HttpAuthScheme::kDigest
                                                : vdl::platform::HttpAuthScheme::kBasic);
    }
}

void PrepareRequest(DriverHost& host, const RequestShape& shape,
                    std::function<void(std::string_view)> on_transfer) {
    auto& http = host.Http();
    ApplyRequestSettings(http, host.Settings(), host.Environment(), shape);
    // The handlers hold the host by reference, so it must outlive them or they must be unbound
    // first.
    http.OnHeader = [&host](const std::string& name, const std::string& value) {
        host.HeaderReceived(name, value);
    };
    http.OnConnected = [&host] { host.HttpConnected(); };
    http.OnDisconnected = [&host] { host.HttpDisconnected(); };
    // Replaces an earlier handler with one that does nothing; a driver needing its own must set it
    // after this call.
    http.OnEndTransfer = [] {};
    http.OnTransfer = std::move(on_transfer);
}

void StartPictureRequest(DriverHost& host) {
    host.MarkAlive();
    host.FrameStream().clear();
    host.SetGiveUp(false);
    // A length announced for the previous picture must not decide when the next one is complete.
    host.SetExpectedLength(0);
    host.EnableWatchdog(true);
}

std::chrono::milliseconds RefreshInterval(std::int32_t refresh) {
    // Refresh 5 gives 5000 ms and -250 gives 250 ms. Widening to 64 bits first keeps large values
    // from overflowing in the multiplication, and the lowest 32-bit value from overflowing in the
    // negation below.
    if (refresh > 0) return std::chrono::milliseconds(std::int64_t{refresh} * 1000);
    return std::chrono::milliseconds(-std::int64_t{refresh});
}

}  // namespace vdl::engine::http
