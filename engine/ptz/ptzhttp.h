#pragma once
// The station's proxy on an HTTP client that sends camera commands (SetHttpProxy): the proxy's
// server and port when it is on and has a server, with its Basic log-on line when it has a user.
#include "engine/camera/camerahost.h"
#include "platform/net/httpclient.h"

namespace vdl::engine {

inline void SetHttpProxy(vdl::platform::HttpClient& http, const ProxySettings& proxy) {
    if (!proxy.on || proxy.server.empty()) return;
    http.SetProxyServer(proxy.server);
    http.SetProxyPort(proxy.port);
    vdl::platform::AddProxyLogin(http, proxy.user, proxy.password);
}

}  // namespace vdl::engine
