#include "alarms/actions/alarmhttpcall.h"

#include <curl/curl.h>

#include "alarms/actions/alarmtokens.h"
#include "alarms/actions/clearonexit.h"
#include "alarms/actions/curltransfer.h"
#include "engine/helpers/pathtext.h"
#include "engine/camera/twebcam.h"
#include "platform/net/curl.h"

namespace vdl::alarms {
namespace {

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

}  // namespace

std::string AlarmUrl(const talarmsettingsrec& settings, int camera_number, std::string_view name) {
    return "http://" + ExpandAlarmUrlTokens(settings.HttpRequest(), camera_number, name);
}

void CallAlarmUrl(AlarmRun& run) {
    AlarmActionHost& host = run.Host();
    host.HttpCallBusy() = true;
    ClearOnExit clear(host.HttpCallBusy());

    const AlarmJob& job = run.Job();
    if (!job.camera) return;
    const std::string url = AlarmUrl(job.settings, job.index + 1, job.camera->Settings()->Name());

    CurlTransfer transfer(host.Timeouts(), [&run] { return run.Stopping(); });
    CURL* c = transfer.Handle();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Discard);

    const auto& config = job.records->config;
    const auto& extra1 = job.records->extra1;
    vdl::platform::CurlSlist proxy_headers;
    const std::string proxy = config.ProxyServer();
    if (config.UseProxy() && !proxy.empty()) {
        curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
        curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(config.ProxyPort()));
        // The proxy's log-on goes only to the proxy, never to the alarm address itself.
        if (!extra1.ProxyUser().empty()) {
            const std::string line =
                "Proxy-Authorization: Basic " +
                vdl::engine::Base64Text(extra1.ProxyUser() + ":" + extra1.ProxyPassword());
            proxy_headers.reset(curl_slist_append(nullptr, line.c_str()));
            curl_easy_setopt(c, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
            curl_easy_setopt(c, CURLOPT_PROXYHEADER, proxy_headers.get());
        }
    } else {
        curl_easy_setopt(c, CURLOPT_PROXY, "");
    }
    transfer.Perform();
}

}  // namespace vdl::alarms
