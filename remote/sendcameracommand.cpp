/*
 * Turns a command template into text, builds its address and sends it as an HTTP GET from the
 * calling thread, or hands it to maker_move for connection type 3. Each request uses a fresh
 * client, set up in a fixed order: reset, timeouts and proxy first, then cookie and login. True
 * means the command was handed on or there was nothing to send, not that the camera accepted it.
 */
#include "remote/sendcameracommand.h"

#include <thread>

#include "engine/helpers/commandtemplate.h"
#include "platform/net/httpclient.h"
#include "platform/net/httperror.h"
#include "remote/parseremoterequest.h"

namespace vdl::remote {

namespace {

// Calls Reset first, so callers add the cookie and camera login after this.
void SetHttpProxy(vdl::platform::HttpClient& http, const vdl::engine::ProxySettings& proxy) {
    http.Reset();
    http.SetConnectTimeout(kCameraCommandConnectTimeout);
    http.SetTimeout(kCameraCommandTimeout);
    if (proxy.on && !proxy.server.empty()) {
        http.SetProxyServer(proxy.server);
        http.SetProxyPort(proxy.port);
    }
    vdl::platform::AddProxyLogin(http, proxy.user, proxy.password);
}

void SetHttpCameraAuth(vdl::platform::HttpClient& http, const vdl::engine::twebcamsettings& s) {
    http.SetUser(s.UseLogin() ? s.LoginUser() : std::string());
    http.SetPassword(s.UseLogin() ? s.LoginPassword() : std::string());
}

void Get(vdl::platform::HttpClient& http, const std::string& url) {
    try {
        http.Get(url);
    } catch (const vdl::platform::HttpError&) {
        // A camera that refuses or fails a command does not fail the request.
    }
}

}  // namespace

std::string CameraCommandUrl(const std::string& camera_address, const std::string& text,
                             bool& relative) {
    relative = AsciiLower(text.substr(0, 5)) != "http:";
    if (!relative) return text;
    std::string address = camera_address;
    if (address.size() > 134 - 7) address.resize(134 - 7);
    return "http://" + address + "/" + text;
}

bool SendCameraCommand(vdl::platform::WorkerLoop& loop, const CameraCommandTarget& target,
                       const std::string& templ, int preset) {
    if (templ.empty() || !target.settings) return true;
    const auto& s = *target.settings;
    const int channel = s.UseChannelTemplate() ? s.Channel() : 0;
    const std::string code = preset > 0 ? target.preset_code : std::string();
    const std::string text = vdl::engine::ExpandCommandTemplate(templ, channel, preset, code);
    // The split comes after expansion, and each half goes through this function again, so "a@b@c"
    // sends a, then b, then c with a pause before each later part. An empty half sends nothing and
    // counts as success.
    if (const auto at = text.find('@'); at != std::string::npos) {
        const bool first = SendCameraCommand(loop, target, text.substr(0, at), preset);
        std::this_thread::sleep_for(kCommandSplitPause);
        // The call stands before && first, so the second half is sent even when the first returned
        // false.
        return SendCameraCommand(loop, target, text.substr(at + 1), preset) && first;
    }
    if (s.ConnectionType() == 3) {
        if (!target.maker_move) return false;
        target.maker_move(text);
        return true;
    }
    vdl::platform::HttpClient http(loop);
    bool relative = false;
    const std::string url = CameraCommandUrl(s.Address(), text, relative);
    SetHttpProxy(http, target.proxy);
    if (!target.cookie.empty()) {
        const std::string others = http.OtherHeaders();
        http.SetOtherHeaders(others.empty() ? target.cookie : others + "\r\n" + target.cookie);
    }
    // A text with its own "http:" address may name another host, so it goes without the camera's
    // login.
    if (relative) SetHttpCameraAuth(http, s);
    Get(http, url);
    http.Interrupt();
    return true;
}

// The url is used as it stands; relative only decides whether the login is added.
void SendExtraFunction(vdl::platform::WorkerLoop& loop, const CameraCommandTarget& target,
                       const std::string& url, bool relative) {
    if (url.empty() || !target.settings) return;
    vdl::platform::HttpClient http(loop);
    SetHttpProxy(http, target.proxy);
    if (relative) SetHttpCameraAuth(http, *target.settings);
    Get(http, url);
}

}  // namespace vdl::remote
