#include "alarms/actions/alarmhttpcall.h"

#include "alarms/actions/alarmtokens.h"
#include "alarms/actions/clearonexit.h"
#include "engine/camera/twebcam.h"
#include "platform/net/httpclient.h"

namespace vdl::alarms {

std::string AlarmUrl(const talarmsettingsrec& settings, int camera_number, std::string_view name) {
    return "http://" + ExpandAlarmUrlTokens(settings.HttpRequest(), camera_number, name);
}

void CallAlarmUrl(AlarmRun& run) {
    AlarmActionHost& host = run.Host();
    host.HttpCallBusy() = true;
    ClearOnExit clear(host.HttpCallBusy());

    const AlarmJob& job = run.Job();
    if (!job.camera) return;

    vdl::platform::HttpClient http(run.ActionLoop());
    http.SetUrl(AlarmUrl(job.settings, job.index + 1, job.camera->Settings()->Name()));
    http.SetConnectTimeout(host.Timeouts().connect);
    http.SetTimeout(host.Timeouts().total);
    // An alarm being stopped (shut-down, the camera going away) ends its request at once.
    http.SetTerminateGrace(std::chrono::milliseconds(0));
    http.OnTransfer = [](std::string_view) {};

    const auto& config = job.records->config;
    const auto& extra1 = job.records->extra1;
    const std::string proxy = config.ProxyServer();
    if (config.UseProxy() && !proxy.empty()) {
        http.SetProxyServer(proxy);
        http.SetProxyPort(config.ProxyPort());
        // The same log-on bytes a camera behind the proxy sends.
        vdl::platform::AddProxyLogin(http, extra1.ProxyUser(), extra1.ProxyPassword());
    }
    try {
        http.Get();
    } catch (const vdl::platform::HttpError&) {
        // The reply is not looked at, nor is a failed request reported: the alarm has raised
        // what it could.
    }
}

}  // namespace vdl::alarms
